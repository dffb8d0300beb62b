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
void showSelection(const EditorControls& w) {
    w.Shape1->setShapeBounds(10, 12, 30, 20);
    w.xxx_2->setText(QStringLiteral("30"));
    w.yyy_2->setText(QStringLiteral("20"));
}
bool frameHidden(const EditorControls& w) {
    return w.Shape1->shapeWidth() == 0 && w.Shape1->shapeHeight() == 0;
}
bool readoutsEmpty(const EditorControls& w) {
    return w.xxx_2->text().isEmpty() && w.yyy_2->text().isEmpty();
}

TEST_F(ToolGroupTest, GroupHoldsTheEightToolsAndOnlyThemCheckable) {
    const QList<QAbstractButton*> members = ui->toolGroup->buttons();
    EXPECT_EQ(members.size(), 8);
    for (QToolButton* tool : toolButtons())
        EXPECT_TRUE(members.contains(tool)) << tool->objectName().toStdString();
    EXPECT_TRUE(ui->toolGroup->exclusive());
    for (QToolButton* other :
         {ui->spxpwww, ui->SpeedButton1, ui->BitBtn3, ui->BitBtn2, ui->SpeedButton4})
        EXPECT_FALSE(other->isCheckable()) << other->objectName().toStdString();
}

TEST_F(ToolGroupTest, ClickingAnyToolLeavesExactlyThatOneDown) {
    for (QToolButton* tool : toolButtons()) {
        QTest::mouseClick(tool, Qt::LeftButton);
        const auto down = downTools();
        // Asserted, not just expected, because front() needs an entry to read.
        ASSERT_EQ(down.size(), 1u) << tool->objectName().toStdString();
        EXPECT_EQ(down.front(), tool);
    }
}

// What each tool's click does to a shown selection.
struct ToolClickCase {
    QToolButton* EditorControls::*tool;
    bool hidesFrame;
    bool pointerEnds; // the pointer tool is the one down afterwards
};

TEST_F(ToolGroupTest, EachToolsClickHandlesTheSelectionItsOwnWay) {
    using T = EditorControls;
    const ToolClickCase cases[] = {
        {&T::spkalem, true, true},     {&T::BitBtn4, true, false},    {&T::sprenksec, true, false},
        {&T::btnsecxx, false, false},  {&T::btnsecxx2, false, false}, {&T::btnsecxx3, false, false},
        {&T::btnsecxx4, false, false}, {&T::btnsecxx5, false, false},
    };
    for (const ToolClickCase& c : cases) {
        QToolButton* tool = (*ui).*c.tool;
        SCOPED_TRACE(tool->objectName().toStdString());
        showSelection(*ui);
        QTest::mouseClick(tool, Qt::LeftButton);
        EXPECT_EQ(frameHidden(*ui), c.hidesFrame);
        EXPECT_TRUE(readoutsEmpty(*ui));
        EXPECT_TRUE(tool->isChecked());
        EXPECT_EQ(ui->spkalem->isChecked(), c.pointerEnds);
        // The frame keeps its place either way.
        EXPECT_EQ(ui->Shape1->shapeLeft(), 10);
        EXPECT_EQ(ui->Shape1->shapeTop(), 12);
    }
}

TEST_F(ToolGroupTest, ClickingTheDownToolKeepsItDownAndRunsItsHandlerAgain) {
    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(ui->BitBtn4->isChecked());
    showSelection(*ui);

    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    EXPECT_TRUE(ui->BitBtn4->isChecked());
    EXPECT_EQ(downTools().size(), 1u);
    EXPECT_TRUE(frameHidden(*ui));
    EXPECT_TRUE(readoutsEmpty(*ui));
}

TEST_F(ToolGroupTest, ResetSelectionWithoutPointerNeverChangesTheTool) {
    for (QToolButton* tool : toolButtons()) {
        tool->setChecked(true);
        showSelection(*ui);
        window->ResetSelection(false);
        const auto down = downTools();
        ASSERT_EQ(down.size(), 1u) << tool->objectName().toStdString();
        EXPECT_EQ(down.front(), tool);
        EXPECT_TRUE(frameHidden(*ui));
        EXPECT_TRUE(readoutsEmpty(*ui));
    }
}

TEST_F(ToolGroupTest, ResetSelectionWithPointerMakesThePointerTheOnlyToolDown) {
    for (QToolButton* tool : toolButtons()) {
        tool->setChecked(true);
        window->ResetSelection(true);
        const auto down = downTools();
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down.front(), ui->spkalem);
    }
}

TEST_F(ToolGroupTest, ResetSelectionKeepsFramePositionAndSelectionValues) {
    // A drag with the selection tool from (4, 5) to (40, 50), not released.
    ui->btnsecxx->click();
    ui->imgx->mouseDown(Qt::LeftButton, {}, 4, 5);
    ui->imgx->mouseMove({}, 40, 50);
    ASSERT_EQ(window->state().selection, (SelectionRect{4, 5, 40, 50}));
    showSelection(*ui);
    window->ResetSelection(true);
    EXPECT_EQ(ui->Shape1->shapeLeft(), 10);
    EXPECT_EQ(ui->Shape1->shapeTop(), 12);
    EXPECT_TRUE(frameHidden(*ui));
    EXPECT_EQ(window->state().selection, (SelectionRect{4, 5, 40, 50}));
}

TEST_F(ToolGroupTest, DoubleClickOnPictureEndsWithPointerToolAndHiddenFrame) {
    QTest::mouseClick(ui->btnsecxx3, Qt::LeftButton);
    showSelection(*ui);
    QTest::mouseDClick(ui->imgx, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_TRUE(frameHidden(*ui));
    EXPECT_TRUE(readoutsEmpty(*ui));
}

} // namespace
} // namespace velamo::test
