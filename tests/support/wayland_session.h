#pragma once
// A private Wayland desktop for whole-program tests: a headless sway (or KWin on a virtual
// framebuffer) with its own HOME, XDG folders and runtime folder, and no X display. sway
// refuses to run as root, so under root (as in CI) the compositor and every program started
// in the session run as "nobody" (through setpriv), in folders handed over to that user.
// Everything it starts is stopped when it goes out of scope.
#include "support/e2e_session.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velamo::test {

class WaylandSession {
  public:
    enum class Compositor { Sway, Kwin };
    explicit WaylandSession(Compositor compositor = Compositor::Sway);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool ok() const { return !socket_.isEmpty(); }
    // Why the session could not be started, for the test's failure.
    const QString& failure() const { return failure_; }
    QString root() const { return dir_.path(); }
    QString home() const { return dir_.path() + "/home"; }
    QString desktop() const { return home() + "/Desktop"; }
    QString runtimeDir() const { return dir_.path() + "/runtime"; }
    // The compositor's socket, by its absolute path.
    const QString& socket() const { return socket_; }
    QProcessEnvironment environment() const { return env_; }

    // Starts build/velamo as a pure Wayland client; the session stops it at the end.
    QProcess& startVelamo(const QStringList& args = {});
    // Starts any program in the session; the session stops it at the end.
    QProcess& start(const QString& program, const QStringList& args);
    // Runs a program in the session to its end.
    E2eSession::Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
                           const QByteArray& input = {});

    // Puts bytes on the clipboard under one type with wl-copy, kept running as the source
    // until replaced or the session ends; returns once the compositor offers them.
    void copy(const QString& mimeType, const QByteArray& bytes);
    // Writes a file the session's user can read, and gives its path.
    QString writeFile(const QString& name, const QByteArray& bytes);

    // The compositor's window tree (swaymsg -t get_tree; sway only).
    QJsonObject tree();

    // Sets a variable for every program started from now on.
    void setVariable(const QString& name, const QString& value) { env_.insert(name, value); }
    // The program and arguments that run it as the session's user.
    std::pair<QString, QStringList> asUser(const QString& program, const QStringList& args) const;

  private:
    QProcess& spawn(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env);

    QTemporaryDir dir_;
    QString socket_;
    QString failure_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> compositor_;
    std::vector<std::unique_ptr<QProcess>> children_;
    int copies_ = 0;
    QProcess* lastCopy_ = nullptr;
};

} // namespace velamo::test
