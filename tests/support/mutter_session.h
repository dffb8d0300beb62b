#pragma once
// A private GNOME-like desktop for whole-program tests: a headless Mutter on a private
// D-Bus, with the Xwayland it starts, its own HOME, XDG folders and runtime folder. Velamo
// runs there as GNOME runs it, an X client of the Xwayland reading the X clipboard; other
// programs run as native Wayland clients of Mutter or as X clients. Everything it starts is
// stopped when it goes out of scope.
#include "support/e2e_session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velamo::test {

class MutterSession {
  public:
    MutterSession();
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    bool ok() const { return failure_.isEmpty(); }
    // Why the session could not be started, for the test's failure.
    const QString& failure() const { return failure_; }
    QString home() const { return dir_.path() + "/home"; }
    QString desktop() const { return home() + "/Desktop"; }
    QString configHome() const { return home() + "/.config"; }
    // The Xwayland display Mutter chose, as ":N".
    const QString& display() const { return display_; }
    QStringList desktopFiles() const;

    // X clients: DISPLAY and XAUTHORITY of the Xwayland, no WAYLAND_DISPLAY.
    QProcessEnvironment xEnvironment() const { return xEnv_; }
    // Native Wayland clients (GTK and Qt told so): WAYLAND_DISPLAY, no DISPLAY.
    QProcessEnvironment waylandEnvironment() const { return waylandEnv_; }

    // Starts build/velamo as an X client; the session stops it at the end.
    QProcess& startVelamo(const QStringList& args = {});
    // Starts a program with one of the environments above; the session stops it at the end.
    QProcess& start(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env);
    // Runs an X program (xclip, xdotool) to its end.
    E2eSession::Result run(const QString& program, const QStringList& args, int timeoutMs = 10000);

  private:
    QTemporaryDir dir_;
    QString failure_ = QStringLiteral("not started");
    QString display_;
    QProcessEnvironment xEnv_;
    QProcessEnvironment waylandEnv_;
    std::unique_ptr<QProcess> mutter_;
    std::vector<std::unique_ptr<QProcess>> children_;
};

} // namespace velamo::test
