// The resize dialog driven by keys and clicks: the ratio coupling, the units and the undo
// of an emptied box.
#include "imaging/frm_bmp_resize.h"
#include "support/dialog_driver.h"
#include "support/picture_dialog_controls.h"
#include "support/text_fit.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velamo::test {
namespace {

class ResizeDialogTest : public testing::Test {
  protected:
    // The dialog as the resize command opens it for a 200 x 100 picture.
    void SetUp() override { openFor(200, 100); }
    void openFor(int width, int height) {
        controlsOf(dialog).wi->setValue(width);
        controlsOf(dialog).wi->setTag(controlsOf(dialog).wi->Value());
        controlsOf(dialog).he->setValue(height);
        controlsOf(dialog).he->setTag(controlsOf(dialog).he->Value());
    }
    // Runs the steps in the shown dialog; true when it closed with "Tamam".
    bool run(const std::function<void()>& steps) {
        whenDialogOpens([&](QDialog&) { steps(); });
        return (dialog.exec() == QDialog::Accepted);
    }
    void expectSizes(int width, int height) {
        EXPECT_EQ(controlsOf(dialog).wi->text(), QString::number(width));
        EXPECT_EQ(controlsOf(dialog).he->text(), QString::number(height));
    }
    // Picks a unit in a unit box with the keyboard.
    void chooseUnit(QComboBox* box, int index) {
        tabTo(box);
        press(index > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), index);
    }

    Tbmp_resize dialog;
};

TEST_F(ResizeDialogTest, LayoutAndStartingState) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Boyutlandır"));
    EXPECT_EQ(dialog.size(), QSize(201, 123));
    EXPECT_EQ(controlsOf(dialog).wi->geometry(), QRect(77, 10, 73, 22));
    EXPECT_EQ(controlsOf(dialog).he->geometry(), QRect(77, 34, 73, 22));
    EXPECT_EQ(controlsOf(dialog).Button1->text(), QStringLiteral("Tamam"));
    EXPECT_EQ(controlsOf(dialog).Button2->text(), QStringLiteral("Vazgeç"));
    EXPECT_FALSE(controlsOf(dialog).Button1->isDefault() ||
                 controlsOf(dialog).Button1->autoDefault());
    EXPECT_FALSE(controlsOf(dialog).Button2->isDefault() ||
                 controlsOf(dialog).Button2->autoDefault());
    EXPECT_EQ(controlsOf(dialog).c1->count(), 2);
    EXPECT_EQ(controlsOf(dialog).c1->itemText(0), QStringLiteral("Pix"));
    EXPECT_EQ(controlsOf(dialog).c1->itemText(1), QStringLiteral("%"));
    EXPECT_EQ(controlsOf(dialog).chk1->text(), QStringLiteral("Oran Zorla"));
    EXPECT_TRUE(controlsOf(dialog).chk1->isChecked());
    EXPECT_EQ(controlsOf(dialog).wi->MinValue(), 1);
    EXPECT_EQ(controlsOf(dialog).wi->MaxValue(), 9999999);
    for (QLabel* label : {controlsOf(dialog).Label2, controlsOf(dialog).Label3})
        EXPECT_LE(label->x() + label->width(), controlsOf(dialog).Label1->x())
            << label->text().toStdString();
    // Measured as shown: the spin edits place their arrow buttons when first laid out.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectTextsFit(dialog);
    dialog.hide();
}

TEST_F(ResizeDialogTest, OpensOnTheWidthShowingTheStartingSizeInPixels) {
    controlsOf(dialog).c1->setCurrentIndex(1);
    controlsOf(dialog).c2->setCurrentIndex(1);
    const bool ok = run([&] {
        EXPECT_EQ(focused(), controlsOf(dialog).wi);
        EXPECT_EQ(controlsOf(dialog).wi->selectedText(), QStringLiteral("200"));
        EXPECT_EQ(controlsOf(dialog).c1->currentIndex(), 0);
        EXPECT_EQ(controlsOf(dialog).c2->currentIndex(), 0);
        expectSizes(200, 100);
        // Tab order: width, height, the two buttons, the unit boxes, the check box.
        const QWidget* order[] = {controlsOf(dialog).he,      controlsOf(dialog).Button1,
                                  controlsOf(dialog).Button2, controlsOf(dialog).c1,
                                  controlsOf(dialog).c2,      controlsOf(dialog).chk1};
        for (const QWidget* next : order) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focused(), next);
        }
        click(controlsOf(dialog).Button2);
    });
    EXPECT_FALSE(ok);
}

TEST_F(ResizeDialogTest, TypedWidthOrHeightSetsTheOtherByTheRatio) {
    const struct {
        const char* width;
        int height;
    } widths[] = {{"150", 75}, {"5", 2}, {"7", 4}, {"15", 8}, {"1", 1}};
    run([&] {
        for (const auto& c : widths) {
            press(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromLatin1(c.width));
            EXPECT_EQ(controlsOf(dialog).he->text(), QString::number(c.height)) << c.width;
            EXPECT_EQ(controlsOf(dialog).wi->text(), QString::fromLatin1(c.width));
        }
        press(Qt::Key_Tab);
        type(QStringLiteral("30"));
        expectSizes(60, 30);
        // The arrow key is an edit of the focused box too.
        press(Qt::Key_Up);
        expectSizes(62, 31);
        click(controlsOf(dialog).Button1);
    });
}

// Cases where exact fractions, all-double or all-extended arithmetic would give another
// height than the program's own rounding.
TEST_F(ResizeDialogTest, RatioCouplingRoundsAsTheProgramDoes) {
    const struct {
        int width, height;
        const char* typedWidth;
        int expectedHeight;
    } cases[] = {{1920, 1080, "8", 5},
                 {1920, 1080, "56", 31},
                 {1920, 1080, "120", 68},
                 {1920, 1080, "136", 76},
                 {6, 15, "1", 3}};
    for (const auto& c : cases) {
        openFor(c.width, c.height);
        run([&] {
            press(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromLatin1(c.typedWidth));
            EXPECT_EQ(controlsOf(dialog).he->text(), QString::number(c.expectedHeight))
                << c.width << " x " << c.height << ", width " << c.typedWidth;
            click(controlsOf(dialog).Button2);
        });
    }
}

TEST_F(ResizeDialogTest, OverlongWidthIsShownAtItsBoundAndTheHeightFollowsThatBound) {
    openFor(1920, 1080);
    run([&] {
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("999999999999"));
        // Past the box's range the coupling follows the bound the box will show.
        EXPECT_EQ(controlsOf(dialog).he->text(), QStringLiteral("5624999"));
        press(Qt::Key_Tab);
        expectSizes(9999999, 5624999);
        EXPECT_EQ(controlsOf(dialog).wi->Value(), 9999999);
        // A sign alone shows the value it counts as once the box is left.
        selectAllAndDelete();
        type(QStringLiteral("-"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(controlsOf(dialog).he->text(), QStringLiteral("1"));
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, SpinArrowsCouple) {
    run([&] {
        QToolButton* up = controlsOf(dialog).he->findChildren<QToolButton*>().value(0);
        ASSERT_TRUE(up);
        click(up);
        EXPECT_EQ(focused(), controlsOf(dialog).he);
        expectSizes(202, 101);
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, PercentUnitsCoupleByTheSamePercentage) {
    const bool ok = run([&] {
        chooseUnit(controlsOf(dialog).c1, 1);
        EXPECT_EQ(controlsOf(dialog).c2->currentIndex(), 1);
        expectSizes(100, 100);
        tabTo(controlsOf(dialog).wi, true);
        type(QStringLiteral("50"));
        expectSizes(50, 50);
        // Back to pixels: the starting size again.
        chooseUnit(controlsOf(dialog).c2, 0);
        EXPECT_EQ(controlsOf(dialog).c1->currentIndex(), 0);
        expectSizes(200, 100);
        chooseUnit(controlsOf(dialog).c2, 1);
        expectSizes(100, 100);
        tabTo(controlsOf(dialog).wi, true);
        type(QStringLiteral("50"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(controlsOf(dialog).c1->currentIndex(), 1);
    expectSizes(50, 50);
}

TEST_F(ResizeDialogTest, PercentHeightSetsTheWidthToTheSamePercentage) {
    run([&] {
        chooseUnit(controlsOf(dialog).c2, 1);
        tabTo(controlsOf(dialog).he);
        type(QStringLiteral("67"));
        expectSizes(67, 67);
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, EmptiedHeightComesBackOnLeavingAndSetsTheWidth) {
    openFor(1920, 1080);
    run([&] {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).he);
        type(QStringLiteral("31"));
        expectSizes(1920, 31); // without the ratio only the height
        click(controlsOf(dialog).chk1);
        click(controlsOf(dialog).he);
        selectAllAndDelete();
        EXPECT_EQ(controlsOf(dialog).wi->text(), QStringLiteral("1920"));
        press(Qt::Key_Tab);
        // 31 comes back and the width follows it: 31 / 10.8 % of 1920 is 55.11.
        expectSizes(55, 31);
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, WithoutTheRatioAnEmptiedBoxComesBackOnLeavingAndSetsTheOther) {
    run([&] {
        click(controlsOf(dialog).chk1);
        EXPECT_FALSE(controlsOf(dialog).chk1->isChecked());
        tabTo(controlsOf(dialog).wi);
        type(QStringLiteral("150"));
        expectSizes(150, 100); // only the box typed in
        selectAllAndDelete();
        EXPECT_EQ(controlsOf(dialog).he->text(), QStringLiteral("100"));
        press(Qt::Key_Tab);
        expectSizes(150, 75);
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, WithTheRatioAnEmptyWidthLeavesTheHeight) {
    run([&] {
        type(QStringLiteral("150"));
        expectSizes(150, 75);
        selectAllAndDelete();
        EXPECT_EQ(controlsOf(dialog).wi->text(), QString());
        EXPECT_EQ(controlsOf(dialog).he->text(), QStringLiteral("75"));
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, RestoredWidthCouplesBackThroughTheHeight) {
    run([&] {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).wi);
        type(QStringLiteral("5"));
        expectSizes(5, 100);
        click(controlsOf(dialog).chk1);
        EXPECT_TRUE(controlsOf(dialog).chk1->isChecked());
        click(controlsOf(dialog).wi);
        selectAllAndDelete();
        press(Qt::Key_Tab);
        // The width comes back as 5, the height becomes 2, whose coupling sets the width.
        expectSizes(4, 2);
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(ResizeDialogTest, LeavingABoxHoldsItsValueInRange) {
    run([&] {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).wi);
        type(QStringLiteral("0"));
        press(Qt::Key_Tab);
        type(QStringLiteral("99999999"));
        expectSizes(1, 99999999);
        click(controlsOf(dialog).Button1);
    });
    expectSizes(1, 9999999);
}

// Neither button is the default: Return in a box presses nothing, Return or Enter on a
// focused button presses that one, and Esc cancels wherever the focus is.
TEST_F(ResizeDialogTest, ReturnPressesTheFocusedButtonAndEscapeCancels) {
    const ResizeControls d = controlsOf(dialog);
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    expectKeyCases(
        {
            {d.wi, Qt::Key_Return, none, std::nullopt},
            {d.he, Qt::Key_Enter, Qt::KeypadModifier, std::nullopt},
            {d.Button1, Qt::Key_Return, none, true},
            {d.Button1, Qt::Key_Enter, Qt::KeypadModifier, true},
            {d.Button1, Qt::Key_Space, none, true},
            {d.Button2, Qt::Key_Return, none, false},
            {d.Button1, Qt::Key_Return, Qt::ControlModifier, std::nullopt},
            {d.wi, Qt::Key_Escape, none, false},
            {d.Button1, Qt::Key_Escape, none, false},
            {d.c1, Qt::Key_Escape, none, false},
            {d.chk1, Qt::Key_Escape, none, false},
        },
        [&] { return (dialog.exec() == QDialog::Accepted); });
}

} // namespace
} // namespace velamo::test
