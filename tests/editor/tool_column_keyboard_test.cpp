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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const std::vector<QToolButton*> column = {
        window->SpeedButton3, window->SpeedButton4, window->Button3, window->SpeedButton2,
        window->spkalem,      window->Button4,      window->spxpwww, window->SpeedButton1,
        window->BitBtn3,      window->BitBtn2,      window->BitBtn1, window->btnpx,
        window->SpeedButton5};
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->spkalem->setFocus(Qt::TabFocusReason);
    for (QToolButton* next : {window->BitBtn4, window->sprenksec}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(downTools(), std::vector<QToolButton*>{next});
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->SpeedButton1);
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->sprenksec);
}

TEST_F(ToolColumnKeyboardTest, SpacePressesTheFocusedButtonAndAClickTakesNoFocus) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window->btnsecxx, Qt::LeftButton);
    EXPECT_TRUE(window->btnsecxx->isChecked());
    EXPECT_FALSE(window->btnsecxx->hasFocus());
    window->btnsecxx->setFocus(Qt::TabFocusReason);
    for (QToolButton* next : {window->BitBtn3, window->BitBtn2, window->BitBtn1, window->btnpx}) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(window->mnxyz->isVisible());
    window->mnxyz->close();
}

} // namespace
} // namespace velamo::test
