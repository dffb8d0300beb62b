#pragma once
// A private X desktop for whole-program tests: its own Xvfb display, HOME and XDG folders.
// Everything it starts is stopped when it goes out of scope.
#include "support/desktop_session.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace velamo::test {

class E2eSession : public DesktopSession {
  public:
    // screen: the Xvfb screen, as WIDTHxHEIGHTxDEPTH.
    explicit E2eSession(const QString& screen = QStringLiteral("1280x1024x24"));
    ~E2eSession() override;

    bool ok() const override { return display_ >= 0; }
    QString failure() const override { return QStringLiteral("Xvfb did not start"); }
    QString display() const { return QStringLiteral(":%1").arg(display_); }
    QProcessEnvironment environment() const { return env_; }
    // A variable for the programs started from now on.
    void setVariable(const QString& name, const QString& value) { env_.insert(name, value); }
    void removeVariable(const QString& name) { env_.remove(name); }

    QProcess& startVelamo(const QStringList& args = {}) override;
    QProcess& start(const QString& program, const QStringList& args) override {
        return spawn(program, args, env_);
    }
    // Runs a helper program (xdotool, xclip, identify, ...) to its end inside the session.
    Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
               const QByteArray& input = {}) override;

    // Offers bytes on the CLIPBOARD selection under this target (one xclip, kept running as
    // the owner until replaced or the session ends).
    void offerClipboard(const QString& mimeType, const QByteArray& bytes);
    void copy(const QString& mimeType, const QByteArray& bytes) override {
        offerClipboard(mimeType, bytes);
    }

    // The X window id of a window whose title matches the pattern, or empty.
    QString findWindow(const QString& namePattern, bool onlyVisible = true);
    QString windowName(const QString& windowId);

  private:
    int display_ = -1;
    int offers_ = 0;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_;
};

} // namespace velamo::test
