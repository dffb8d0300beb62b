// The tool column without a mouse: Tab reaches every button in the column's order, the
// tool group as one stop at its active tool (as a group of radio buttons is), the focused
// button is marked, and Space presses it; the arrow keys choose among the tools.
#include "editor/bevel_panel.h"
#include "editor_window_fixture.h"

#include <QMenu>
#include <QtTest/QTest>

#include <vector>

namespace velamo::test {
namespace {

using ToolColumnKeyboardTest = EditorWindowTest;

TEST_F(ToolColumnKeyboardTest, TabReachesEveryButtonInColumnOrderAndMarksIt) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<QToolButton*> column = {
        ui->SpeedButton3, ui->SpeedButton4, ui->Button3,      ui->SpeedButton2, ui->spkalem,
        ui->Button4,      ui->spxpwww,      ui->SpeedButton1, ui->BitBtn3,      ui->btnkopyala,
        ui->BitBtn2,      ui->BitBtn1,      ui->btnpx,        ui->SpeedButton5};
    std::vector<QToolButton*> reached;
    for (int i = 0; i < 2 * int(column.size()) && reached.size() < column.size(); ++i) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
        if (!button || (!reached.empty() && reached.back() == button))
            continue;
        reached.push_back(button);
        // The focused button shows a mark: it looks other than without the focus.
        const QImage focusedLook = button->grab().toImage();
        button->clearFocus();
        const QImage plainLook = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        EXPECT_NE(focusedLook, plainLook) << button->objectName().toStdString();
    }
    EXPECT_EQ(reached, column);
}

TEST_F(ToolColumnKeyboardTest, ArrowsChooseAmongTheToolsAndTabStopsAtTheActiveOne) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ui->spkalem->setFocus(Qt::TabFocusReason);
    for (QToolButton* next : {ui->BitBtn4, ui->sprenksec}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(downTools(), std::vector<QToolButton*>{next});
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui->SpeedButton1);
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ui->sprenksec);
}

TEST_F(ToolColumnKeyboardTest, SpacePressesTheFocusedButtonAndAClickTakesNoFocus) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(ui->btnsecxx, Qt::LeftButton);
    EXPECT_TRUE(ui->btnsecxx->isChecked());
    EXPECT_FALSE(ui->btnsecxx->hasFocus());
    ui->btnsecxx->setFocus(Qt::TabFocusReason);
    for (QToolButton* next : {ui->BitBtn3, ui->btnkopyala, ui->BitBtn2, ui->BitBtn1, ui->btnpx}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(ui->mnxyz->isVisible());
    ui->mnxyz->close();
}

} // namespace
} // namespace velamo::test
