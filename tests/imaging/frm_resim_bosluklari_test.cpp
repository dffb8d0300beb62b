// The margins dialog: its design values, and every text shown whole.
#include "imaging/frm_resim_bosluklari.h"
#include "support/dialog_driver.h"
#include "support/picture_dialog_controls.h"
#include "support/text_fit.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velamo::test {
namespace {

TEST(MarginsDialog, DesignValues) {
    Tresim_bosluklari dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Boşluklar"));
    EXPECT_EQ(dialog.size(), QSize(186, 172));
    const struct {
        SpinEdit* box;
        int top;
    } boxes[] = {{controlsOf(dialog).q1, 8},
                 {controlsOf(dialog).q2, 32},
                 {controlsOf(dialog).q3, 56},
                 {controlsOf(dialog).q4, 80}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->geometry(), QRect(85, b.top, 73, 22));
        EXPECT_EQ(b.box->text(), QStringLiteral("10"));
        EXPECT_EQ(b.box->MinValue(), 1);
        EXPECT_EQ(b.box->MaxValue(), 9999999);
    }
    EXPECT_EQ(controlsOf(dialog).Label1->text(), QStringLiteral("Sol Boşluk"));
    EXPECT_EQ(controlsOf(dialog).Label2->text(), QStringLiteral("Sağ Boşluk"));
    EXPECT_EQ(controlsOf(dialog).Label3->text(), QStringLiteral("Üst Boşluk"));
    EXPECT_EQ(controlsOf(dialog).Label4->text(), QStringLiteral("Alt Boşluk"));
    EXPECT_EQ(controlsOf(dialog).chk1->text(), QStringLiteral("Oran Zorla"));
    EXPECT_FALSE(controlsOf(dialog).chk1->isChecked());
    EXPECT_EQ(controlsOf(dialog).Button1->geometry(), QRect(23, 136, 65, 25));
    EXPECT_EQ(controlsOf(dialog).Button2->geometry(), QRect(98, 136, 65, 25));
    EXPECT_FALSE(controlsOf(dialog).Button1->autoDefault() ||
                 controlsOf(dialog).Button2->autoDefault());
}

TEST(MarginsDialog, EveryTextShowsWholeWithoutOverlap) {
    Tresim_bosluklari dialog;
    for (QLabel* name : {controlsOf(dialog).Label1, controlsOf(dialog).Label2,
                         controlsOf(dialog).Label3, controlsOf(dialog).Label4}) {
        EXPECT_GE(name->width(), name->sizeHint().width());
        EXPECT_LE(name->x() + name->width(), controlsOf(dialog).Label5->x())
            << name->text().toStdString();
    }
    for (QLabel* unit : {controlsOf(dialog).Label9, controlsOf(dialog).Label10,
                         controlsOf(dialog).Label11, controlsOf(dialog).Label12})
        EXPECT_LE(unit->x() + unit->width(), dialog.width());
    EXPECT_GE(controlsOf(dialog).chk1->width(), controlsOf(dialog).chk1->sizeHint().width());
    EXPECT_LE(controlsOf(dialog).chk1->x() + controlsOf(dialog).chk1->width(), dialog.width());
    // Measured as shown: the spin edits place their arrow buttons when first laid out.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectTextsFit(dialog);
    dialog.hide();
}

TEST(MarginsDialog, TabOrderRunsThroughTheBoxesThenTheButtons) {
    Tresim_bosluklari dialog;
    whenDialogOpens([&](QDialog&) {
        EXPECT_EQ(focused(), controlsOf(dialog).q1);
        EXPECT_EQ(controlsOf(dialog).q1->selectedText(), QStringLiteral("10"));
        const QWidget* order[] = {controlsOf(dialog).q2,      controlsOf(dialog).q3,
                                  controlsOf(dialog).q4,      controlsOf(dialog).Button1,
                                  controlsOf(dialog).Button2, controlsOf(dialog).chk1};
        for (const QWidget* next : order) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focused(), next);
        }
        click(controlsOf(dialog).Button2);
    });
    EXPECT_FALSE((dialog.exec() == QDialog::Accepted));
}

TEST(MarginsDialog, ReturnPressesTheFocusedButtonAndEscapeCancels) {
    Tresim_bosluklari dialog;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    expectKeyCases(
        {
            {controlsOf(dialog).q1, Qt::Key_Return, none, std::nullopt},
            {controlsOf(dialog).q4, Qt::Key_Enter, Qt::KeypadModifier, std::nullopt},
            {controlsOf(dialog).Button1, Qt::Key_Return, none, true},
            {controlsOf(dialog).Button1, Qt::Key_Enter, Qt::KeypadModifier, true},
            {controlsOf(dialog).Button2, Qt::Key_Return, none, false},
            {controlsOf(dialog).q2, Qt::Key_Escape, none, false},
            {controlsOf(dialog).Button1, Qt::Key_Escape, none, false},
            {controlsOf(dialog).chk1, Qt::Key_Escape, none, false},
        },
        [&] { return (dialog.exec() == QDialog::Accepted); });
}

} // namespace
} // namespace velamo::test
