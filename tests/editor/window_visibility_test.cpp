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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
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

// Exit gives everything up while the window still shows, so that a copy started once the
// window is gone finds nothing held.
TEST_F(WindowVisibility, ExitSaysEndingBeforeTheWindowGoes) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    std::vector<QString> seen;
    QObject::connect(program.get(), &Program::ending, [&] {
        seen.push_back(window->isVisible() ? QStringLiteral("ending, shown")
                                           : QStringLiteral("ending, gone"));
    });
    struct HideWatch : QObject {
        std::vector<QString>* seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide)
                seen->push_back(QStringLiteral("hidden"));
            return false;
        }
    } watch;
    watch.seen = &seen;
    window->installEventFilter(&watch);
    ui->SpeedButton4->click();
    window->removeEventFilter(&watch);
    // The exit asked the application to end; running its loop to an end clears that again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(seen,
              (std::vector<QString>{QStringLiteral("ending, shown"), QStringLiteral("hidden")}));
}

// A minimised history window is open: the history button warns instead of showing it.
TEST_F(WindowVisibility, MinimisedHistoryWindowCountsAsOpen) {
    TBitmapChache_& history = *ui->historyForm;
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
    ui->BitBtn1->click();
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(history.isMinimized());
    history.hide();
}

} // namespace
} // namespace velamo::test
