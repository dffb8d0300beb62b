// A minimised window still counts as visible; the hotkey's showing restores it.
#include "editor_window_fixture.h"
#include "history/frm_BitmapChache.h"

#include <QMessageBox>
#include <QTest>

namespace velamo::test {
namespace {

using WindowVisibility = EditorWindowTest;

TEST_F(WindowVisibility, MinimisedWindowCountsAsVisibleAndShowingRestoresIt) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isShownOnScreen());

    window->showInFront(); // the hotkey
    QApplication::processEvents();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isShownOnScreen());
    window->hide();
}

TEST_F(WindowVisibility, HiddenByTheProgramCountsAsHidden) {
    window->show();
    window->hide();
    EXPECT_FALSE(window->isShownOnScreen());
    window->showInFront();
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

// A minimised history window is open: the history button warns instead of showing it.
TEST_F(WindowVisibility, MinimisedHistoryWindowCountsAsOpen) {
    TBitmapChache_& history = *window->historyForm;
    history.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    history.showMinimized();
    QApplication::processEvents();
    int warnings = 0;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++warnings;
            box->accept();
        }
    });
    window->BitBtn1Click();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(history.isMinimized());
    history.hide();
}

} // namespace
} // namespace velamo::test
