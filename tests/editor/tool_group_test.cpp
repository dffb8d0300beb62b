#include "editor/image_control.h"
#include "editor/shape_frame.h"
#include "editor_window_fixture.h"

#include <QButtonGroup>
#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>

namespace velamo::test {
namespace {

using ToolGroupTest = EditorWindowTest;

// A selection frame on show and W/H read-outs filled, as after a drag.
void showSelection(Timg_duzenle& w) {
    w.Shape1->setShapeBounds(10, 12, 30, 20);
    w.xxx_2->setText(QStringLiteral("30"));
    w.yyy_2->setText(QStringLiteral("20"));
}
bool frameHidden(const Timg_duzenle& w) {
    return w.Shape1->shapeWidth() == 0 && w.Shape1->shapeHeight() == 0;
}
bool readoutsEmpty(const Timg_duzenle& w) {
    return w.xxx_2->text().isEmpty() && w.yyy_2->text().isEmpty();
}

TEST_F(ToolGroupTest, GroupHoldsTheEightToolsAndOnlyThemCheckable) {
    const QList<QAbstractButton*> members = window->toolGroup->buttons();
    EXPECT_EQ(members.size(), 8);
    for (QToolButton* tool : toolButtons())
        EXPECT_TRUE(members.contains(tool)) << tool->objectName().toStdString();
    EXPECT_TRUE(window->toolGroup->exclusive());
    for (QToolButton* other : {window->spxpwww, window->SpeedButton1, window->BitBtn3,
                               window->BitBtn2, window->SpeedButton4})
        EXPECT_FALSE(other->isCheckable()) << other->objectName().toStdString();
}

TEST_F(ToolGroupTest, ClickingAnyToolLeavesExactlyThatOneDown) {
    for (QToolButton* tool : toolButtons()) {
        QTest::mouseClick(tool, Qt::LeftButton);
        const auto down = downTools();
        ASSERT_EQ(down.size(), 1u) << tool->objectName().toStdString();
        EXPECT_EQ(down.front(), tool);
    }
}

// What each tool's click does to a shown selection.
struct ToolClickCase {
    QToolButton* Timg_duzenle::*tool;
    bool hidesFrame;
    bool pointerEnds; // the pointer tool is the one down afterwards
};

TEST_F(ToolGroupTest, EachToolsClickHandlesTheSelectionItsOwnWay) {
    using T = Timg_duzenle;
    const ToolClickCase cases[] = {
        {&T::spkalem, true, true},     {&T::BitBtn4, true, false},    {&T::sprenksec, true, false},
        {&T::btnsecxx, false, false},  {&T::btnsecxx2, false, false}, {&T::btnsecxx3, false, false},
        {&T::btnsecxx4, false, false}, {&T::btnsecxx5, false, false},
    };
    for (const ToolClickCase& c : cases) {
        QToolButton* tool = window->*c.tool;
        SCOPED_TRACE(tool->objectName().toStdString());
        showSelection(*window);
        QTest::mouseClick(tool, Qt::LeftButton);
        EXPECT_EQ(frameHidden(*window), c.hidesFrame);
        EXPECT_TRUE(readoutsEmpty(*window));
        EXPECT_TRUE(tool->isChecked());
        EXPECT_EQ(window->spkalem->isChecked(), c.pointerEnds);
        // The frame keeps its place either way.
        EXPECT_EQ(window->Shape1->shapeLeft(), 10);
        EXPECT_EQ(window->Shape1->shapeTop(), 12);
    }
}

TEST_F(ToolGroupTest, ClickingTheDownToolKeepsItDownAndRunsItsHandlerAgain) {
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(window->BitBtn4->isChecked());
    showSelection(*window);

    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    EXPECT_TRUE(window->BitBtn4->isChecked());
    EXPECT_EQ(downTools().size(), 1u);
    EXPECT_TRUE(frameHidden(*window));
    EXPECT_TRUE(readoutsEmpty(*window));
}

TEST_F(ToolGroupTest, ResetSelectionWithoutPointerNeverChangesTheTool) {
    for (QToolButton* tool : toolButtons()) {
        tool->setChecked(true);
        showSelection(*window);
        window->ResetSelection(false);
        const auto down = downTools();
        ASSERT_EQ(down.size(), 1u) << tool->objectName().toStdString();
        EXPECT_EQ(down.front(), tool);
        EXPECT_TRUE(frameHidden(*window));
        EXPECT_TRUE(readoutsEmpty(*window));
    }
}

TEST_F(ToolGroupTest, ResetSelectionWithPointerMakesThePointerTheOnlyToolDown) {
    for (QToolButton* tool : toolButtons()) {
        tool->setChecked(true);
        window->ResetSelection(true);
        const auto down = downTools();
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down.front(), window->spkalem);
    }
}

TEST_F(ToolGroupTest, ResetSelectionKeepsFramePositionAndSelectionValues) {
    window->selLeft = 4;
    window->selTop = 5;
    window->selRight = 40;
    window->selBottom = 50;
    showSelection(*window);
    window->ResetSelection(true);
    EXPECT_EQ(window->Shape1->shapeLeft(), 10);
    EXPECT_EQ(window->Shape1->shapeTop(), 12);
    EXPECT_TRUE(frameHidden(*window));
    EXPECT_EQ(window->selLeft, 4);
    EXPECT_EQ(window->selTop, 5);
    EXPECT_EQ(window->selRight, 40);
    EXPECT_EQ(window->selBottom, 50);
}

TEST_F(ToolGroupTest, DoubleClickOnPictureEndsWithPointerToolAndHiddenFrame) {
    QTest::mouseClick(window->btnsecxx3, Qt::LeftButton);
    showSelection(*window);
    QTest::mouseDClick(window->imgx, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window->spkalem->isChecked());
    EXPECT_TRUE(frameHidden(*window));
    EXPECT_TRUE(readoutsEmpty(*window));
}

} // namespace
} // namespace velamo::test
