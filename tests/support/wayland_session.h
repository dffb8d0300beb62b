#pragma once
// A private Wayland desktop for whole-program tests: a headless sway (or KWin on a virtual
// framebuffer) with its own HOME, XDG folders and runtime folder, and no X display. sway
// refuses to run as root, so under root (as in CI) the compositor and every program started
// in the session run as "nobody" (through setpriv), in folders handed over to that user.
// Everything it starts is stopped when it goes out of scope.
#include "support/desktop_session.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace velamo::test {

class WaylandSession : public DesktopSession {
  public:
    enum class Compositor { Sway, Kwin };
    // With a session bus, every program started in the session is on it, and KWin offers
    // its global shortcut service there, as in Plasma: the bus starts its services (the
    // portal) in the session's Wayland display, with XDG_CURRENT_DESKTOP=KDE.
    explicit WaylandSession(Compositor compositor = Compositor::Sway,
                            const QString& sessionBus = {});
    ~WaylandSession() override;

    bool ok() const override { return !socket_.isEmpty(); }
    QString failure() const override { return failure_; }
    // The compositor's socket, by its absolute path.
    const QString& socket() const { return socket_; }
    QProcessEnvironment environment() const { return env_; }

    // Starts build/velamo as a pure Wayland client; the session stops it at the end.
    QProcess& startVelamo(const QStringList& args = {}) override;
    QProcess& start(const QString& program, const QStringList& args) override {
        return spawn(program, args, env_);
    }
    Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
               const QByteArray& input = {}) override;

    // Puts bytes on the clipboard under one type with wl-copy, kept running as the source
    // until replaced or the session ends; returns once the compositor offers them.
    void copy(const QString& mimeType, const QByteArray& bytes) override;
    // Handed to the session's user.
    QString writeFile(const QString& name, const QByteArray& bytes) override;

    // The compositor's window tree (swaymsg -t get_tree; sway only).
    QJsonObject tree();
    // A key press and release (left Shift) for the focused window, as a user's: the serial a
    // client's copy must carry. sway's comes from wtype's virtual keyboard, KWin's from its
    // fake-input protocol, as a remote-desktop tool gives it. True once the compositor has it.
    bool pressKey();
    // A visible window of the tree (sway only: KWin lists none to a client).
    bool showsWindow(const QString& titlePattern) override;

    // Sets a variable for every program started from now on.
    void setVariable(const QString& name, const QString& value) { env_.insert(name, value); }
    // The program and arguments that run it as the session's user.
    std::pair<QString, QStringList> asUser(const QString& program, const QStringList& args) const;

  protected:
    std::pair<QString, QStringList> command(const QString& program,
                                            const QStringList& args) const override {
        return asUser(program, args);
    }

  private:
    QString socket_;
    QString failure_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> compositor_;
    int copies_ = 0;
    QProcess* lastCopy_ = nullptr;
    bool sway_ = true;
};

inline void PrintTo(WaylandSession::Compositor compositor, std::ostream* os) {
    *os << (compositor == WaylandSession::Compositor::Sway ? "Sway" : "Kwin");
}

} // namespace velamo::test
