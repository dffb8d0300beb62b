#pragma once
// A private GNOME-like desktop for whole-program tests: a headless Mutter on a private
// D-Bus, with the Xwayland it starts, its own HOME, XDG folders and runtime folder. Velamo
// runs there as GNOME runs it, an X client of the Xwayland reading the X clipboard; other
// programs run as native Wayland clients of Mutter or as X clients. Everything it starts is
// stopped when it goes out of scope.
#include "support/desktop_session.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace velamo::test {

class MutterSession : public DesktopSession {
  public:
    MutterSession();
    ~MutterSession() override;

    bool ok() const override { return failure_.isEmpty(); }
    QString failure() const override { return failure_; }
    // The Xwayland display Mutter chose, as ":N".
    const QString& display() const { return display_; }

    // X clients: DISPLAY and XAUTHORITY of the Xwayland, no WAYLAND_DISPLAY.
    QProcessEnvironment xEnvironment() const { return xEnv_; }
    // Native Wayland clients (GTK and Qt told so): WAYLAND_DISPLAY, no DISPLAY.
    QProcessEnvironment waylandEnvironment() const { return waylandEnv_; }

    // Starts build/velamo as an X client; the session stops it at the end.
    QProcess& startVelamo(const QStringList& args = {}) override;
    // Starts a program with one of the environments above; the session stops it at the end.
    QProcess& start(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env) {
        return spawn(program, args, env);
    }
    // An X program.
    QProcess& start(const QString& program, const QStringList& args) override {
        return spawn(program, args, xEnv_);
    }
    // Runs an X program (xclip, xdotool) to its end.
    Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
               const QByteArray& input = {}) override;
    // Offers the bytes with xclip, as an X program.
    void copy(const QString& mimeType, const QByteArray& bytes) override;

  private:
    QString failure_ = QStringLiteral("not started");
    QString display_;
    QProcessEnvironment xEnv_;
    QProcessEnvironment waylandEnv_;
    std::unique_ptr<QProcess> mutter_;
    int copies_ = 0;
};

} // namespace velamo::test
