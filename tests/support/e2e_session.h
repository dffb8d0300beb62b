#pragma once
// A private desktop for whole-program tests: its own Xvfb display, HOME and XDG folders.
// Everything it starts is stopped when it goes out of scope.
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace velamo::test {

class E2eSession {
public:
    // screen: the Xvfb screen, as WIDTHxHEIGHTxDEPTH.
    explicit E2eSession(const QString& screen = QStringLiteral("1280x1024x24"));
    ~E2eSession();
    E2eSession(const E2eSession&) = delete;
    E2eSession& operator=(const E2eSession&) = delete;

    bool ok() const { return display_ >= 0; }
    QString display() const { return QStringLiteral(":%1").arg(display_); }
    QString home() const { return dir_.path() + "/home"; }
    QString desktop() const { return home() + "/Desktop"; }
    // The files saved on the desktop, by name (hidden temporary files are not listed).
    QStringList desktopFiles() const;
    QString configHome() const { return home() + "/.config"; }
    QString configDirs() const { return dir_.path() + "/etc-xdg"; }
    QString runtimeDir() const { return dir_.path() + "/runtime"; }
    QProcessEnvironment environment() const { return env_; }
    // A variable for the programs started from now on.
    void setVariable(const QString& name, const QString& value) { env_.insert(name, value); }

    // Starts build/velamo with these arguments; the session stops it at the end.
    QProcess& startVelamo(const QStringList& args = {});

    // Starts any program inside the session; the session stops it at the end.
    QProcess& start(const QString& program, const QStringList& args) {
        return spawn(program, args);
    }

    // Runs a helper program (xdotool, xclip, identify, ...) to its end inside the session.
    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
               const QByteArray& input = {});
    // The same for a process prepared by the caller (its environment, working folder).
    static Result runToEnd(QProcess& process, const QString& program, const QStringList& args,
                           int timeoutMs, const QByteArray& input = {});

    // Offers bytes on the CLIPBOARD selection under these targets (one xclip per target
    // list, kept running as the owner until replaced or the session ends).
    void offerClipboard(const QString& mimeType, const QByteArray& bytes);

    // The X window id of a window whose title matches the pattern, or empty.
    QString findWindow(const QString& namePattern, bool onlyVisible = true);
    QString windowName(const QString& windowId);

    // Polls the condition until it holds or the time runs out.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // A memory figure of a running process in MB, from /proc/<pid>/status ("VmRSS:" is
    // resident memory now, "VmHWM:" its peak); -1 when it cannot be read.
    static double memoryMb(qint64 pid, const char* field);

private:
    QProcess& spawn(const QString& program, const QStringList& args);

    QTemporaryDir dir_;
    int display_ = -1;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_;
    std::vector<std::unique_ptr<QProcess>> children_;
};

// The picture as a program offers it on the clipboard: the file bytes of a format Qt
// writes ("png", "bmp", "jpg" at a quality), PNG by default.
QByteArray encoded(const QImage& image, const char* format = "png", int quality = -1);

// Noise does not compress: a picture of about 3 bytes per pixel as PNG.
QImage noise(int width, int height, quint32 seed);

} // namespace velamo::test
