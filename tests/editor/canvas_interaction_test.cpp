// The pen, the selection, colour picking, the read-outs, the keys and the unit menu on the
// window.
#include "canvas_fixture.h"

#include <QtTest/QTest>

#include <optional>

namespace velamo::test {
namespace {

TEST_F(CanvasTest, SelectionDragSetsRectangleFrameAndReadouts) {
    ui->btnsecxx->click();
    press(10, 10);
    move(20, 30);
    EXPECT_EQ(ui->xxx_2->text(), QStringLiteral("9"));
    EXPECT_EQ(ui->yyy_2->text(), QStringLiteral("19"));
    move(4, 30); // backwards: the read-out shows the negative width
    EXPECT_EQ(ui->xxx_2->text(), QStringLiteral("-7"));
    move(20, 30);
    ui->imgx->mouseUp(Qt::LeftButton, {}, 25, 40); // the release point does not count
    release(20, 30);                               // a second release changes nothing
    EXPECT_EQ(selection(), (SelectionRect{10, 10, 19, 29}));
    EXPECT_EQ(ui->Shape1->geometry(), QRect(10, 10, 9, 19));
    // The frame only shows over the picture: its outline is not in the picture's pixels.
    EXPECT_TRUE(ui->Shape1->isVisible());
    EXPECT_EQ(picture().pixel(10, 10), coordinateColour(10, 10));
    EXPECT_EQ(picture().pixel(18, 28), coordinateColour(18, 28));
    EXPECT_FALSE(window->state().selecting);
    EXPECT_TRUE(ui->btnsecxx->isChecked());
}

TEST_F(CanvasTest, ReadoutsFollowTheCursorUnlessShiftAloneIsHeld) {
    move(5, 6);
    EXPECT_EQ(cursorReadouts(), QStringLiteral("5 6 50 60 7"));
    EXPECT_EQ(swatch(), coordinateColour(5, 6));

    key(Qt::Key_Shift, true);
    EXPECT_EQ(window->state().shiftFlag, '1');
    move(7, 8);
    EXPECT_EQ(cursorReadouts(), QStringLiteral("5 6 50 60 7"));
    key(Qt::Key_Shift, false, Qt::ShiftModifier);
    EXPECT_EQ(window->state().shiftFlag, '0');
    move(7, 8);
    move(8, 9);
    EXPECT_EQ(cursorReadouts(), QStringLiteral("8 9 80 90 7"));

    // Ctrl first, then Shift: not Shift alone, the read-outs keep following.
    key(Qt::Key_Control, true);
    key(Qt::Key_Shift, true, Qt::ControlModifier);
    move(3, 2);
    EXPECT_EQ(cursorReadouts(), QStringLiteral("3 2 30 20 7"));
    key(Qt::Key_Shift, false, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Control, false, Qt::ControlModifier);
}

TEST_F(CanvasTest, ReadoutsUseTheChosenUnitAtTheNextMove) {
    move(36, 72);
    ui->inches1->trigger();
    EXPECT_EQ(ui->xxx_->text(), QStringLiteral("36")); // until the next move
    move(36, 72);
    move(0, 72);
    EXPECT_EQ(ui->xxx_->text(), QString()); // 0 inches is empty
    EXPECT_EQ(ui->yyy_->text(), QStringLiteral("1"));
}

TEST_F(CanvasTest, LeftDragCapturesTheMouseOutsideThePicture) {
    ui->btnsecxx->click();
    press(90, 70);
    move(130, 95);
    EXPECT_EQ(cursorReadouts(), QStringLiteral("130 95 255 255 255"));
    move(150, 120);
    release(150, 120);
    EXPECT_EQ(selection(), (SelectionRect{90, 70, 100, 80}));

    press(10, 10);
    move(-20, -20);
    EXPECT_EQ(ui->xxx_->text(), QStringLiteral("-20"));
    release(-20, -20);
    EXPECT_EQ(selection(), (SelectionRect{0, 0, 10, 10}));
}

TEST_F(CanvasTest, RightButtonDoesNotCaptureTheMouse) {
    ui->BitBtn4->click();
    move(10, 10);
    press(10, 10, Qt::RightButton);
    EXPECT_TRUE(window->state().drawing);
    move(150, 120); // off the picture: the picture hears nothing
    EXPECT_EQ(ui->xxx_->text(), QStringLiteral("10"));
    release(150, 120, Qt::RightButton);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(window->state().drawing);

    // Released over the picture, any button ends the stroke with an entry.
    press(10, 10, Qt::MiddleButton);
    release(12, 10, Qt::MiddleButton);
    EXPECT_EQ(history(), QStringList{QStringLiteral("Çizim")});
    EXPECT_FALSE(window->state().drawing);
}

TEST_F(CanvasTest, PenStrokeUsesWidthAndColourTakenAtThePress) {
    usePicture(Bitmap(100, 80));
    ui->BitBtn4->click();
    ui->N3Px1->trigger();
    window->setPenColour(kGreen);
    press(10, 20);
    window->setPenColour(kRed); // too late for this stroke
    ui->N1Px1->trigger();
    move(40, 20);
    release(40, 20);
    EXPECT_EQ(picture().pixel(25, 19), kGreen);
    EXPECT_EQ(picture().pixel(25, 20), kGreen);
    EXPECT_EQ(picture().pixel(25, 21), kGreen);
    EXPECT_EQ(picture().pixel(25, 23), kWhite);
    EXPECT_EQ(history(), QStringList{QStringLiteral("Çizim")});

    // The next stroke takes the new pen: one pixel, red.
    press(10, 50);
    move(40, 50);
    release(40, 50);
    EXPECT_EQ(picture().pixel(25, 50), kRed);
    EXPECT_EQ(picture().pixel(25, 51), kWhite);
    EXPECT_EQ(history().size(), 2);
}

TEST_F(CanvasTest, PenPressAndReleaseWithoutAMoveChangesNoPixel) {
    const Bitmap start = picture();
    ui->BitBtn4->click();
    ui->N5Px1->trigger();
    press(30, 20);
    release(30, 20);
    EXPECT_TRUE(sameColours(picture(), start));
    EXPECT_FALSE(window->state().drawing);
}

TEST_F(CanvasTest, PenPausesLeftOfAndAboveThePictureAndResumesFromItsLastPoint) {
    usePicture(Bitmap(100, 80));
    ui->BitBtn4->click();
    press(20, 10);
    move(30, 10);
    move(-5, 40); // nothing drawn, the pen stays at (30, 10)
    move(30, 0);  // Y = 0 draws nothing either
    move(30, 30);
    release(30, 30);
    EXPECT_EQ(picture().pixel(25, 10), kBlack);
    EXPECT_EQ(picture().pixel(30, 20), kBlack); // from (30, 10) down to (30, 30)
    EXPECT_EQ(picture().pixel(0, 40), kWhite);
    EXPECT_EQ(picture().pixel(30, 0), kWhite);
    EXPECT_EQ(picture().pixel(12, 25), kWhite); // no line from the outside points

    // Out over the right edge it keeps drawing toward the cursor, clipped.
    press(90, 60);
    move(130, 60);
    release(130, 60);
    EXPECT_EQ(picture().pixel(99, 60), kBlack);

    // A click without a move still records a stroke.
    press(50, 50);
    release(50, 50);
    EXPECT_EQ(history().size(), 3);
}

TEST_F(CanvasTest, ColourPickTakesThePressPointThenThePointerTool) {
    ui->sprenksec->click();
    press(3, 4);
    release(6, 7);
    EXPECT_EQ(window->penColour(), coordinateColour(3, 4));
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_TRUE(history().isEmpty());

    // Released outside the picture: no click, nothing picked.
    ui->sprenksec->click();
    press(8, 9);
    move(150, 9);
    release(150, 9);
    EXPECT_EQ(window->penColour(), coordinateColour(3, 4));
    EXPECT_TRUE(ui->sprenksec->isChecked());
}

TEST_F(CanvasTest, EscHidesTheFrameAndF5ShowsTheHistoryFromAnyControl) {
    dragWith(ui->btnsecxx, {10, 10}, {40, 30});
    key(Qt::Key_Escape, true);
    EXPECT_EQ(ui->Shape1->shapeHeight(), 0);
    EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
    EXPECT_EQ(ui->xxx_2->text(), QStringLiteral("29")); // read-outs stay
    EXPECT_TRUE(ui->btnsecxx->isChecked());
    ui->BitBtn3->click();
    EXPECT_EQ(picture().width(), 100);

    auto* edit = new QLineEdit(ui->Panel1);
    edit->setGeometry(0, 300, 60, 20);
    edit->show();
    edit->setFocus();
    key(Qt::Key_F5, true);
    EXPECT_TRUE(ui->historyForm->isVisible());
    ui->historyForm->hide();
}

TEST_F(CanvasTest, DoubleClickEndsWithThePointerToolAndNoFrame) {
    dragWith(ui->btnsecxx, {10, 10}, {40, 30});
    ui->btnsecxx->click();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at(60, 60));
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
}

TEST_F(CanvasTest, UnitMenuWritesTheCaptionInTheChosenUnit) {
    usePicture(Bitmap(1024, 768));
    ui->Centi1->trigger();
    EXPECT_EQ(window->windowTitle(), Timg_duzenle::captionPrefix() + "[ 36.12 x 27.09 cm ]");
    EXPECT_EQ(window->state().unitIndex, 2);
    EXPECT_TRUE(ui->Centi1->isChecked());
    EXPECT_FALSE(ui->Pix1->isChecked());

    setLengthSeparators({QStringLiteral(","), QStringLiteral(".")});
    ui->Mm1->trigger();
    EXPECT_EQ(window->windowTitle(), Timg_duzenle::captionPrefix() + "[ 361,24 x 270,93 mm ]");
    ui->Pix1->trigger();
    EXPECT_EQ(window->windowTitle(), Timg_duzenle::captionPrefix() + "[ 1024 x 768 pix ]");
    EXPECT_EQ(window->state().unitIndex, 0);

    // A crop leaves the caption; choosing the ticked unit again rewrites it.
    usePicture(Bitmap(300, 200));
    ui->Pix1->trigger();
    EXPECT_EQ(window->windowTitle(), Timg_duzenle::captionPrefix() + "[ 300 x 200 pix ]");
}

TEST_F(CanvasTest, UnitMenuEntriesAndPlacement) {
    const QList<QAction*> entries = ui->mnxyz->actions();
    ASSERT_EQ(entries.size(), 4);
    const char* captions[] = {"pix", "inc", "cm", "mm"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(entries[i]->toolTip(), entries[i]->text());
        EXPECT_EQ(entries[i]->property("Tag").toInt(), i + 1);
        EXPECT_TRUE(entries[i]->isCheckable());
    }
    EXPECT_TRUE(ui->Pix1->isChecked());

    QTest::mouseClick(ui->btnpx, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPoint shownAt = popup->pos();
    popup->close();
    EXPECT_EQ(popup, ui->mnxyz);
    EXPECT_EQ(shownAt, ui->btnpx->mapToGlobal(QPoint(0, ui->btnpx->height())));
}

TEST_F(CanvasTest, LocaleChangeRereadsTheSeparators) {
    setLengthSeparators({QStringLiteral("x"), QStringLiteral("y")});
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(window, &change);
    EXPECT_EQ(lengthSeparators().decimal, separatorsOf(QLocale::system()).decimal);
}

} // namespace
} // namespace velamo::test
