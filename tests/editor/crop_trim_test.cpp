// The crop button, the middle-button crop and the trims at a guide line on the window.
#include "canvas_fixture.h"

#include <QtTest/QTest>

#include <optional>

namespace velamo::test {
namespace {

TEST_F(CanvasTest, CropButtonKeepsTheSelectionAndRecordsOneEntry) {
    dragWith(ui->btnsecxx, {10, 10}, {20, 30});
    ui->BitBtn3->click();
    ASSERT_EQ(picture().width(), 9);
    ASSERT_EQ(picture().height(), 19);
    EXPECT_EQ(ui->imgx->size(), QSize(9, 19));
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(picture().pixel(x, y), coordinateColour(10 + x, 10 + y));
    EXPECT_EQ(history(), QStringList{QStringLiteral("Kırpma")});
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
    EXPECT_TRUE(ui->xxx_2->text().isEmpty());
    EXPECT_EQ(selection(), (SelectionRect{10, 10, 19, 29})); // kept after the crop

    // Without a frame the crop only resets.
    ui->btnsecxx->click();
    ui->BitBtn3->click();
    EXPECT_EQ(picture().width(), 9);
    EXPECT_EQ(history().size(), 1);
    EXPECT_TRUE(ui->spkalem->isChecked());
}

TEST_F(CanvasTest, CropHistoryEntryHoldsTheCroppedPicture) {
    dragWith(ui->btnsecxx, {10, 10}, {20, 30});
    ui->BitBtn3->click();
    const HistoryStore& store = ui->historyForm->store();
    ASSERT_EQ(store.count(), 1);
    EXPECT_TRUE(sameColours(store.at(0).bitmap->decompress(), picture()));
}

TEST_F(CanvasTest, CropClipsAStoredRectangleOutsideThePictureOrRefusesIt) {
    // A frame with a size over a rectangle partly outside the picture.
    storeSelection(90, -10, 130, 5);
    ui->Shape1->setShapeBounds(5, 5, 10, 10);
    ui->BitBtn3->click();
    ASSERT_EQ(picture().width(), 10);
    ASSERT_EQ(picture().height(), 5);
    EXPECT_EQ(picture().pixel(0, 0), coordinateColour(90, 0));
    EXPECT_EQ(picture().pixel(9, 4), coordinateColour(99, 4));
    EXPECT_EQ(history().size(), 1);

    // Nothing of it inside: refused, a reset only.
    storeSelection(20, 20, 30, 30);
    ui->Shape1->setShapeBounds(5, 5, 10, 10);
    ui->btnsecxx->click();
    ui->BitBtn3->click();
    EXPECT_EQ(picture().width(), 10);
    EXPECT_EQ(history().size(), 1);
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_EQ(ui->Shape1->shapeHeight(), 0);
}

TEST_F(CanvasTest, TrimAtTheGuideLine) {
    struct Case {
        QToolButton* tool;
        QPoint point;
        QLabel* readout;
        const char* shown;
        QSize left;
        QPoint firstKept;
    } cases[] = {
        {ui->btnsecxx2, {30, 20}, ui->xxx_2, "70 sil", {31, 80}, {0, 0}},
        {ui->btnsecxx4, {30, 20}, ui->xxx_2, "30 sil", {69, 80}, {30, 0}},
        {ui->btnsecxx3, {30, 20}, ui->yyy_2, "60 sil", {100, 21}, {0, 0}},
        {ui->btnsecxx5, {30, 20}, ui->yyy_2, "20 sil", {100, 59}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        usePicture(makeCoordinateBitmap(100, 80));
        ui->historyForm->Button2Click();
        c.tool->click();
        move(c.point.x() + 1, c.point.y() + 1);
        move(c.point.x(), c.point.y());
        EXPECT_EQ(c.readout->text(), QString::fromUtf8(c.shown));
        // The guide line lies under the cursor: the press goes to it.
        press(c.point.x(), c.point.y(), Qt::RightButton);
        release(c.point.x(), c.point.y(), Qt::RightButton);
        EXPECT_EQ(QSize(picture().width(), picture().height()), c.left);
        EXPECT_EQ(picture().pixel(0, 0), coordinateColour(c.firstKept.x(), c.firstKept.y()));
        EXPECT_EQ(history().last(), QStringLiteral("Kırpma"));
        EXPECT_TRUE(ui->spkalem->isChecked());
        EXPECT_TRUE(ui->imgx->isEnabled());
    }
}

TEST_F(CanvasTest, TrimWorksTheSameOnAScrolledPicture) {
    usePicture(makeCoordinateBitmap(1500, 1200));
    ui->ScrollBox1->horizontalScrollBar()->setValue(200);
    ui->ScrollBox1->verticalScrollBar()->setValue(100);
    ui->btnsecxx4->click();
    move(331, 151);
    move(330, 150);
    EXPECT_EQ(ui->xxx_2->text(), QStringLiteral("330 sil"));
    press(330, 150);
    release(330, 150);
    ASSERT_EQ(picture().width(), 1500 - 330 - 1);
    EXPECT_EQ(picture().height(), 1200);
    EXPECT_EQ(picture().pixel(0, 0), coordinateColour(330, 0));
}

TEST_F(CanvasTest, LeftTrimOnTheLastColumnCutsNothing) {
    ui->btnsecxx4->click();
    move(98, 21); // one to the right would land on the two-pixel line itself
    move(50, 20);
    move(99, 20);
    press(99, 20);
    release(99, 20);
    EXPECT_EQ(picture().width(), 100);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(ui->spkalem->isChecked());
}

TEST_F(CanvasTest, MiddlePressOnTheFrameCropsToTheStoredRectangle) {
    struct Case {
        QToolButton* tool;
        std::optional<QPoint> guideAt; // a move that turns the frame into the guide line
    } cases[] = {
        {ui->btnsecxx, std::nullopt},
        {ui->btnsecxx2, std::nullopt}, // the frame stays until the mouse moves
        {ui->btnsecxx3, QPoint(20, 50)},
    };
    for (const Case& c : cases) {
        usePicture(makeCoordinateBitmap(100, 80));
        dragWith(ui->btnsecxx, {10, 10}, {40, 30});
        c.tool->click();
        const QPoint p = c.guideAt.value_or(QPoint(20, 20));
        if (c.guideAt) {
            move(p.x() + 1, p.y() + 1);
            move(p.x(), p.y());
        }
        const int before = int(history().size());
        press(p.x(), p.y(), Qt::MiddleButton);
        release(p.x(), p.y(), Qt::MiddleButton);
        EXPECT_EQ(QSize(picture().width(), picture().height()), QSize(29, 19));
        EXPECT_EQ(picture().pixel(0, 0), coordinateColour(10, 10));
        EXPECT_EQ(history().size(), before + 1);
        EXPECT_TRUE(ui->spkalem->isChecked());
    }
}

TEST_F(CanvasTest, LeftPressInsideTheFrameDropsTheSelection) {
    dragWith(ui->btnsecxx, {10, 10}, {40, 30});
    press(20, 20);
    release(20, 20);
    EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_EQ(picture().width(), 100);
}

} // namespace
} // namespace velamo::test
