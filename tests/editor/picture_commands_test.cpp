// The format menu, the resize and the margins commands on the editor window, their dialogs
// driven by keys and clicks.
#include "editor/image_control.h"
#include "editor/shape_frame.h"
#include "editor_window_fixture.h"
#include "history/frm_BitmapChache.h"
#include "imaging/frm_bmp_resize.h"
#include "imaging/frm_resim_bosluklari.h"
#include "imaging/var_global.h"
#include "support/dialog_driver.h"
#include "support/fixtures.h"
#include "support/picture_dialog_controls.h"
#include "widgets/spin_edit.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

namespace velamo::test {
namespace {

// Closes every message box that opens, keeping its text.
class BoxCloser {
  public:
    // The timer fires inside the box's own event loop while the command waits for it, so an
    // instance has to exist before the command runs.
    BoxCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The command's own dialog is modal too; the cast leaves it open and picks message
            // boxes alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                box->done(0);
            }
        });
        timer_.start();
    }
    // One text per closed box, in order. Tests assert the size before reading the first.
    std::vector<QString> texts;

  private:
    QTimer timer_;
};

class PictureCommandsTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        resizeDialog = &program->resizeForm();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The picture as a capture leaves it: the image control sized to it.
    void setPicture(const Bitmap& bitmap) {
        ui->imgx->picture().assign(bitmap);
        ui->imgx->resize(bitmap.width(), bitmap.height());
    }
    const Bitmap& picture() { return ui->imgx->picture().bitmap(); }
    QSize imageSize() const { return ui->imgx->size(); }
    const HistoryStore& history() const { return ui->historyForm->store(); }
    QAction* tickedDepth() const { return ui->depthGroup->checkedAction(); }
    static int marginsDialogs() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += qobject_cast<Tresim_bosluklari*>(w) != nullptr;
        return count;
    }

    // Presses the resize button and runs the steps in its dialog.
    void resize(const std::function<void(Tbmp_resize&)>& steps) {
        whenDialogOpens([&](QDialog&) { steps(*resizeDialog); });
        click(ui->Button4);
    }
    // Presses the margins button and runs the steps in its dialog.
    void margins(const std::function<void(Tresim_bosluklari&)>& steps) {
        whenDialogOpens([&](QDialog& dialog) {
            auto* margins = qobject_cast<Tresim_bosluklari*>(&dialog);
            ASSERT_TRUE(margins);
            steps(*margins);
        });
        click(ui->SpeedButton2);
    }

    Tbmp_resize* resizeDialog = nullptr;
};

// Format menu ----------------------------------------------------------------------------

TEST_F(PictureCommandsTest, InvertGreyAndDepthRecordNoHistoryAndKeepTheTick) {
    const Bitmap start = makeCoordinateBitmap(7, 4);
    setPicture(start);
    ui->eren2->trigger();
    ASSERT_EQ(tickedDepth(), ui->eren2);
    ui->eren6->trigger();
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits24);
    const Bitmap converted = picture();

    ui->RenkleriTersevir1->trigger();
    EXPECT_FALSE(sameColours(picture(), converted));
    ui->RenkleriTersevir1->trigger();
    EXPECT_TRUE(sameColours(picture(), converted));

    ui->q9->trigger();
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits24);
    const Colour c = converted.pixel(3, 2);
    const int v = (redOf(c) + greenOf(c) + blueOf(c)) / 3;
    EXPECT_EQ(picture().pixel(3, 2), rgb(v, v, v));

    EXPECT_EQ(tickedDepth(), ui->eren6);
    EXPECT_EQ(history().count(), 0);
    EXPECT_EQ(imageSize(), QSize(7, 4));
    EXPECT_TRUE(ui->spkalem->isChecked());
}

TEST_F(PictureCommandsTest, FormatCommandsLeaveTheFrameAndTheToolAlone) {
    setPicture(makeCoordinateBitmap(30, 20));
    QTest::mouseClick(ui->btnsecxx, Qt::LeftButton);
    ui->Shape1->setShapeBounds(2, 3, 10, 8);
    for (QAction* entry : {ui->RenkleriTersevir1, ui->q9, ui->eren3}) {
        entry->trigger();
        EXPECT_TRUE(ui->btnsecxx->isChecked()) << entry->text().toStdString();
        EXPECT_EQ(ui->Shape1->shapeWidth(), 10) << entry->text().toStdString();
        EXPECT_EQ(ui->Shape1->shapeHeight(), 8) << entry->text().toStdString();
    }
}

TEST_F(PictureCommandsTest, GreyTickedAt1BitLeavesTheTickAlone) {
    setPicture(makeCoordinateBitmap(5, 5));
    ui->eren1->trigger();
    EXPECT_EQ(PixelFormatCode(picture()), 1);
    ui->q9->trigger();
    EXPECT_EQ(PixelFormatCode(picture()), 6);
    EXPECT_EQ(tickedDepth(), ui->eren1);
}

TEST_F(PictureCommandsTest, EachDepthEntryConvertsToItsCodeEvenWhenTicked) {
    QAction* entries[] = {ui->eren1, ui->eren2, ui->eren3, ui->eren4,
                          ui->eren5, ui->eren6, ui->eren7};
    for (int code = 1; code <= 7; ++code) {
        SCOPED_TRACE(code);
        for (int round = 0; round < 2; ++round) { // the second time it is already ticked
            setPicture(makeCoordinateBitmap(5, 3));
            entries[code - 1]->trigger();
            EXPECT_EQ(PixelFormatCode(picture()), code);
            EXPECT_EQ(tickedDepth(), entries[code - 1]);
            EXPECT_EQ(imageSize(), QSize(5, 3));
        }
    }
}

TEST_F(PictureCommandsTest, GreyOnAnEmptyPictureChangesNothing) {
    ui->q9->trigger();
    EXPECT_TRUE(picture().isEmpty());
    EXPECT_EQ(history().count(), 0);
}

TEST_F(PictureCommandsTest, DepthThatCannotBeHeldShowsTheErrorAndKeepsPictureAndTick) {
    // A 1-bit picture whose 32-bit form would pass the largest bitmap.
    {
        Bitmap big(1, 1);
        big.setPixelFormat(PixelFormat::Bits1);
        big.setSize(16384, 32769);
        setPicture(big);
    }
    ui->eren1->trigger();
    BoxCloser boxes;
    ui->eren7->trigger();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("çok büyük")));
    EXPECT_EQ(PixelFormatCode(picture()), 1);
    EXPECT_EQ(tickedDepth(), ui->eren1);
}

// Resize ---------------------------------------------------------------------------------

TEST_F(PictureCommandsTest, ResizeKeepingTheRatioStretchesAndRecordsThePictureBefore) {
    const Bitmap start = makeCoordinateBitmap(200, 100);
    setPicture(start);
    ui->eren3->setChecked(true);
    ui->Shape1->setShapeBounds(1, 1, 10, 10);
    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    resize([&](Tbmp_resize& dialog) {
        EXPECT_TRUE(ui->spkalem->isChecked()); // the pointer tool, before the dialog
        EXPECT_EQ(controlsOf(dialog).wi->Tag(), 200);
        EXPECT_EQ(controlsOf(dialog).he->Tag(), 100);
        type(QStringLiteral("150"));
        EXPECT_EQ(controlsOf(dialog).he->text(), QStringLiteral("75"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(picture().width(), 150);
    EXPECT_EQ(picture().height(), 75);
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(picture().pixel(149, 74), coordinateColour(149 * 200 / 150, 74 * 100 / 75));
    EXPECT_EQ(imageSize(), QSize(150, 75));
    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().at(0).label, QStringLiteral("Kırpma"));
    EXPECT_TRUE(sameColours(history().at(0).bitmap->decompress(), start));
    EXPECT_EQ(tickedDepth(), ui->eren3);
}

TEST_F(PictureCommandsTest, ResizeInPercent) {
    setPicture(makeCoordinateBitmap(200, 100));
    resize([&](Tbmp_resize& dialog) {
        tabTo(controlsOf(dialog).c1);
        press(Qt::Key_Down);
        tabTo(controlsOf(dialog).wi, true);
        type(QStringLiteral("50"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(picture().width(), 100);
    EXPECT_EQ(picture().height(), 50);
    EXPECT_EQ(imageSize(), QSize(100, 50));
}

TEST_F(PictureCommandsTest, PercentOfASideIsTruncatedAndAtLeastOnePixel) {
    setPicture(makeCoordinateBitmap(101, 50));
    resize([&](Tbmp_resize& dialog) {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).c2);
        press(Qt::Key_Down);
        tabTo(controlsOf(dialog).wi);
        type(QStringLiteral("33"));
        press(Qt::Key_Tab);
        type(QStringLiteral("1"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(picture().width(), 33);
    EXPECT_EQ(picture().height(), 1);
    EXPECT_EQ(imageSize(), QSize(33, 1));
}

TEST_F(PictureCommandsTest, PercentIsTruncatedNotRounded) {
    setPicture(makeCoordinateBitmap(101, 50));
    resize([&](Tbmp_resize& dialog) {
        tabTo(controlsOf(dialog).c1);
        press(Qt::Key_Down);
        tabTo(controlsOf(dialog).wi, true);
        type(QStringLiteral("67")); // 67.67 pixels
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(picture().width(), 67);
    EXPECT_EQ(picture().height(), 33); // 67 % of 50 is 33.5
}

TEST_F(PictureCommandsTest, CancelledResizeChangesNothing) {
    const Bitmap start = makeCoordinateBitmap(20, 10);
    setPicture(start);
    resize([&](Tbmp_resize&) {
        type(QStringLiteral("5"));
        click(controlsOf(*resizeDialog).Button2);
    });
    resize([&](Tbmp_resize& dialog) {
        EXPECT_EQ(controlsOf(dialog).wi->text(), QStringLiteral("20")); // the picture's size again
        type(QStringLiteral("5"));
        closeBox(dialog);
    });
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(imageSize(), QSize(20, 10));
    EXPECT_EQ(history().count(), 0);
}

TEST_F(PictureCommandsTest, ResizeWithoutChangesRecordsHistoryAndMakesDeviceFormat) {
    Bitmap start = makeCoordinateBitmap(20, 10);
    start.setPixelFormat(PixelFormat::Bits8);
    setPicture(start);
    resize([&](Tbmp_resize& dialog) { click(controlsOf(dialog).Button1); });
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Device);
    EXPECT_TRUE(sameColours(picture(), start));
    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().at(0).label, QStringLiteral("Kırpma"));
}

TEST_F(PictureCommandsTest, ResizeThatCannotBeDoneShowsTheErrorAndKeepsPictureAndImage) {
    const Bitmap start = makeCoordinateBitmap(20, 10);
    setPicture(start);
    BoxCloser boxes;
    resize([&](Tbmp_resize& dialog) {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).wi);
        type(QStringLiteral("9999999"));
        press(Qt::Key_Tab);
        type(QStringLiteral("9999999"));
        click(controlsOf(dialog).Button1);
    });
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(
        QStringLiteral("Resim 9999999 x 9999999 piksele boyutlandırılamadı: ")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(imageSize(), QSize(20, 10));
    EXPECT_EQ(history().count(), 0); // before: "Kırpma" was listed
}

TEST_F(PictureCommandsTest, FailedPercentResizeNamesEachSideAskedForUnwrapped) {
    const struct {
        int width, height;
        const char* percent; // typed as the width's; the ratio gives the height the same
        const char* text;    // how the failure begins
    } cases[] = {
        // As a 32-bit product it would have wrapped to a negative number, held at 1 pixel.
        {1000, 1000, "3000000", "Resim 30000000 x 30000000 piksele boyutlandırılamadı: "},
        // The size asked for, not the boxes' largest value.
        {400, 300, "9999999", "Resim 39999996 x 29999997 piksele boyutlandırılamadı: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        setPicture(makeCoordinateBitmap(c.width, c.height));
        BoxCloser boxes;
        resize([&](Tbmp_resize& dialog) {
            tabTo(controlsOf(dialog).c1);
            press(Qt::Key_Down);
            tabTo(controlsOf(dialog).wi, true);
            type(QLatin1String(c.percent));
            click(controlsOf(dialog).Button1);
        });
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8(c.text)))
            << boxes.texts[0].toStdString();
        EXPECT_EQ(picture().width(), c.width);
        EXPECT_EQ(imageSize(), QSize(c.width, c.height));
        EXPECT_EQ(history().count(), 0);
    }
}

TEST_F(PictureCommandsTest, ResizeThatChangesNothingRecordsNothing) {
    const Bitmap start = makeCoordinateBitmap(20, 10);
    setPicture(start);
    resize([&](Tbmp_resize& dialog) { click(controlsOf(dialog).Button1); });
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(history().count(), 0);
}

// Margins --------------------------------------------------------------------------------

TEST_F(PictureCommandsTest, DefaultMarginsFrameThePictureInWhite) {
    const Bitmap start = makeCoordinateBitmap(100, 50);
    setPicture(start);
    ui->eren4->setChecked(true);
    margins([&](Tresim_bosluklari& dialog) {
        EXPECT_EQ(focused(), controlsOf(dialog).q1);
        for (SpinEdit* box : {controlsOf(dialog).q1, controlsOf(dialog).q2, controlsOf(dialog).q3,
                              controlsOf(dialog).q4})
            EXPECT_EQ(box->text(), QStringLiteral("10"));
        EXPECT_FALSE(controlsOf(dialog).chk1->isChecked());
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(marginsDialogs(), 0); // freed after the command
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(imageSize(), QSize(120, 70));
    ASSERT_EQ(picture().width(), 120);
    ASSERT_EQ(picture().height(), 70);
    EXPECT_EQ(picture().pixel(9, 9), kWhite);
    EXPECT_EQ(picture().pixel(10, 10), coordinateColour(0, 0));
    EXPECT_EQ(picture().pixel(109, 59), coordinateColour(99, 49));
    EXPECT_EQ(picture().pixel(110, 60), kWhite);
    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().at(0).label, QStringLiteral("Marj ayarı"));
    EXPECT_TRUE(sameColours(history().at(0).bitmap->decompress(), start));
    EXPECT_EQ(tickedDepth(), ui->eren4);
    EXPECT_TRUE(ui->imgx->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PictureCommandsTest, TypedMarginsPlaceThePicture) {
    setPicture(makeCoordinateBitmap(100, 50));
    margins([&](Tresim_bosluklari& dialog) {
        type(QStringLiteral("1"));
        press(Qt::Key_Tab);
        type(QStringLiteral("20"));
        press(Qt::Key_Tab);
        type(QStringLiteral("3"));
        press(Qt::Key_Tab);
        type(QStringLiteral("4"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(imageSize(), QSize(121, 57));
    EXPECT_EQ(picture().pixel(0, 2), kWhite);
    EXPECT_EQ(picture().pixel(1, 3), coordinateColour(0, 0));
}

TEST_F(PictureCommandsTest, RightMarginSpreadsWithTheRatioOnly) {
    setPicture(makeCoordinateBitmap(10, 10));
    margins([&](Tresim_bosluklari& dialog) {
        click(controlsOf(dialog).chk1);
        EXPECT_EQ(controlsOf(dialog).q1->text(), QStringLiteral("10")); // ticking changes no value
        click(controlsOf(dialog).q1);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("3"));
        EXPECT_EQ(controlsOf(dialog).q2->text(), QStringLiteral("10"));
        tabTo(controlsOf(dialog).q2);
        type(QStringLiteral("5"));
        for (SpinEdit* box : {controlsOf(dialog).q1, controlsOf(dialog).q2, controlsOf(dialog).q3,
                              controlsOf(dialog).q4})
            EXPECT_EQ(box->text(), QStringLiteral("5"));
        tabTo(controlsOf(dialog).q3);
        type(QStringLiteral("7"));
        EXPECT_EQ(controlsOf(dialog).q2->text(), QStringLiteral("5"));
        tabTo(controlsOf(dialog).q2, true);
        press(Qt::Key_Delete);
        for (SpinEdit* box : {controlsOf(dialog).q1, controlsOf(dialog).q2, controlsOf(dialog).q3,
                              controlsOf(dialog).q4})
            EXPECT_EQ(box->text(), QStringLiteral("1"));
        click(controlsOf(dialog).Button2);
    });
    EXPECT_EQ(imageSize(), QSize(10, 10));
}

TEST_F(PictureCommandsTest, MarginsResetTheSelection) {
    setPicture(makeCoordinateBitmap(10, 10));
    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    ui->Shape1->setShapeBounds(1, 1, 5, 5);
    ui->xxx_2->setText(QStringLiteral("5"));
    margins([&](Tresim_bosluklari& dialog) {
        EXPECT_TRUE(ui->spkalem->isChecked()); // before the dialog shows
        EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
        EXPECT_TRUE(ui->xxx_2->text().isEmpty());
        click(controlsOf(dialog).Button2);
    });
}

TEST_F(PictureCommandsTest, OverlongMarginIsHeldAtItsBoundAndRefused) {
    const Bitmap start = makeCoordinateBitmap(100, 10);
    setPicture(start);
    BoxCloser boxes;
    margins([&](Tresim_bosluklari& dialog) {
        tabTo(controlsOf(dialog).q3);
        type(QStringLiteral("99999999999"));
        press(Qt::Key_Tab);
        EXPECT_EQ(controlsOf(dialog).q3->text(), QStringLiteral("9999999"));
        click(controlsOf(dialog).Button1);
    });
    // 9999999 rows of 120 pixels cannot be held: the picture stays, never a 1-pixel margin.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(imageSize(), QSize(100, 10));
    EXPECT_EQ(history().count(), 0); // before: "Marj ayarı" was listed
}

TEST_F(PictureCommandsTest, ZeroMarginBecomesOneOnLeaving) {
    setPicture(makeCoordinateBitmap(10, 10));
    margins([&](Tresim_bosluklari& dialog) {
        type(QStringLiteral("0"));
        press(Qt::Key_Tab);
        EXPECT_EQ(controlsOf(dialog).q1->text(), QStringLiteral("1"));
        click(controlsOf(dialog).Button1);
    });
    EXPECT_EQ(imageSize(), QSize(21, 30));
}

TEST_F(PictureCommandsTest, CancelledMarginsChangeNothingAndTheNextDialogIsFresh) {
    const Bitmap start = makeCoordinateBitmap(10, 10);
    setPicture(start);
    margins([&](Tresim_bosluklari& dialog) {
        click(controlsOf(dialog).chk1);
        type(QStringLiteral("4"));
        click(controlsOf(dialog).Button2);
    });
    QPointer<Tresim_bosluklari> first;
    margins([&](Tresim_bosluklari& dialog) {
        first = &dialog;
        EXPECT_EQ(controlsOf(dialog).q1->text(), QStringLiteral("10"));
        EXPECT_FALSE(controlsOf(dialog).chk1->isChecked());
        closeBox(dialog);
    });
    EXPECT_TRUE(first.isNull()); // freed after the command
    EXPECT_EQ(marginsDialogs(), 0);
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(history().count(), 0);
}

TEST_F(PictureCommandsTest, MarginsOnAnEmptyPictureGiveWhiteWithoutHistory) {
    setPicture(Bitmap()); // the image control 0 x 0
    margins([&](Tresim_bosluklari& dialog) { click(controlsOf(dialog).Button1); });
    EXPECT_EQ(imageSize(), QSize(20, 20));
    EXPECT_TRUE(sameColours(picture(), Bitmap(20, 20)));
    EXPECT_EQ(history().count(), 0);
}

TEST_F(PictureCommandsTest, HourglassCoversTheCopyWhileTheImageIsHidden) {
    setPicture(makeCoordinateBitmap(10, 10));
    struct Watch : QObject {
        std::vector<int> cursorsWhenHidden;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) {
                const QCursor* c = QGuiApplication::overrideCursor();
                cursorsWhenHidden.push_back(c ? int(c->shape()) : -1);
            }
            return false;
        }
    } watch;
    ui->imgx->installEventFilter(&watch);
    margins([&](Tresim_bosluklari& dialog) { click(controlsOf(dialog).Button1); });
    ui->imgx->removeEventFilter(&watch);
    EXPECT_EQ(watch.cursorsWhenHidden, std::vector<int>{int(Qt::WaitCursor)});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ui->imgx->isVisible());
}

TEST_F(PictureCommandsTest, MarginsThatCannotBeHeldShowTheErrorAndRestoreEverything) {
    const Bitmap start = makeCoordinateBitmap(100, 50);
    setPicture(start);
    BoxCloser boxes;
    margins([&](Tresim_bosluklari& dialog) {
        click(controlsOf(dialog).chk1);
        tabTo(controlsOf(dialog).q2);
        type(QStringLiteral("9999999"));
        click(controlsOf(dialog).Button1);
    });
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Boşluklar eklenemedi")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_EQ(imageSize(), QSize(100, 50));
    EXPECT_TRUE(ui->imgx->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(marginsDialogs(), 0); // freed after the command
    EXPECT_EQ(history().count(), 0);
}

} // namespace
} // namespace velamo::test

namespace velamo::test {
namespace {

// Copy ------------------------------------------------------------------------------------

TEST_F(PictureCommandsTest, CopyButtonCopiesAsCtrlCDoesThePictureOrTheFramedSelection) {
    const Bitmap start = makeCoordinateBitmap(30, 20);
    setPicture(start);
    std::vector<Bitmap> copies;
    QObject::connect(window, &Timg_duzenle::copyAsked,
                     [&](const Bitmap& picture) { copies.push_back(picture); });
    click(ui->btnkopyala);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(sameColours(copies[0], start));

    // A selection dragged from 4,3: the button and the key give exactly it.
    click(ui->btnsecxx);
    QWindow* shown = window->windowHandle();
    auto at = [&](int x, int y) { return ui->imgx->mapTo(window, QPoint(x, y)); };
    QTest::mousePress(shown, Qt::LeftButton, {}, at(4, 3));
    QTest::mouseMove(shown, at(9, 6));
    QTest::mouseMove(shown, at(14, 9));
    QTest::mouseRelease(shown, Qt::LeftButton, {}, at(14, 9));
    click(ui->btnkopyala);
    window->activateWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(copies.size(), 3u);
    // What the frame shows, from the press on.
    const int w = ui->Shape1->shapeWidth();
    const int h = ui->Shape1->shapeHeight();
    ASSERT_GT(w, 5);
    ASSERT_GT(h, 3);
    EXPECT_EQ(copies[1].width(), w);
    EXPECT_EQ(copies[1].height(), h);
    EXPECT_EQ(copies[1].pixel(0, 0), coordinateColour(4, 3));
    EXPECT_EQ(copies[1].pixel(w - 1, h - 1), coordinateColour(4 + w - 1, 3 + h - 1));
    EXPECT_TRUE(sameColours(copies[2], copies[1]));
    EXPECT_TRUE(sameColours(picture(), start)); // a copy changes nothing
    EXPECT_EQ(history().count(), 0);
}

} // namespace
} // namespace velamo::test
