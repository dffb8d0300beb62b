#pragma once
// Drives the windows of an X session with xdotool as a user would, and waits for what each
// step must bring about (a window shown or gone, the keyboard's window, a menu open) instead
// of for a time.
#include "support/desktop_session.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>

namespace velamo::test {

class XDriver {
  public:
    // Generous for a loaded machine under the sanitizers.
    static constexpr std::chrono::seconds kLimit{20};

    explicit XDriver(DesktopSession& session) : session_(session) {}

    // The id of the first visible window whose title matches, once there; empty (with the
    // test's failure added) when none comes.
    QString waitForWindow(const QString& titlePattern);
    // True once no visible window's title matches.
    bool waitUntilGone(const QString& titlePattern);
    // True once the window that has the keyboard has a title that matches.
    bool waitForFocus(const QString& titlePattern);
    // The title of a window (trailing blanks kept).
    QString title(const QString& windowId);
    // True once the window's title ends with the text.
    bool waitForTitleEnding(const QString& windowId, const QString& end);

    // xdotool with these arguments, run to its end; no wait for any effect.
    void run(const QStringList& args);
    // A click (button 1) at a point of a window's inside.
    void click(const QString& windowId, QPoint at);
    // Keys to the window that has the keyboard, in order, as xdotool names them.
    void keys(const QStringList& names);
    void type(const QString& text);

    // How many windows of the program are shown: its menus are windows of their own.
    int shownWindowsOf(qint64 pid);
    // A click that opens a menu of the program: true once the menu is shown.
    bool openMenu(qint64 pid, const QString& windowId, QPoint at);
    // Keys that choose in the open menu: true once it has closed.
    bool chooseInMenu(qint64 pid, const QStringList& names);

  private:
    DesktopSession& session_;
    int menuBase_ = 0;
};

} // namespace velamo::test
