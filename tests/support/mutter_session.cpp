#include "support/mutter_session.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace velamo::test {

MutterSession::MutterSession() {
    if (!dir_.isValid()) {
        failure_ = "no temporary folder";
        return;
    }
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env = withFolders(env);
    env.insert("LANG", "C.UTF-8");
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(name, qEnvironmentVariable(name));
    }

    // Mutter picks the lowest free X display numbers itself (two: one public, one for its
    // own services; it has no option to choose) and hands them to its command, which prints
    // them once the seat has a keyboard. It takes a number by its lock file, as the Xvfb of
    // the other sessions does with -displayfd, so no two servers share one. Its own process
    // group lets the whole tree be stopped at the end.
    mutter_ = std::make_unique<QProcess>();
    mutter_->setProcessEnvironment(env);
    mutter_->setWorkingDirectory(home());
    mutter_->setStandardErrorFile(dir_.path() + "/mutter.log");
    mutter_->setChildProcessModifier([] { ::setsid(); });
    mutter_->start("dbus-run-session",
                   {"--", "mutter", "--headless", "--wayland", "--virtual-monitor", "1280x1024",
                    "--wayland-display", "velamo-wayland", "--", "/usr/bin/python3",
                    VELAMO_SOURCE_DIR "/tests/tools/mutter_session.py"});
    if (!mutter_->waitForStarted(5000)) {
        failure_ = "dbus-run-session could not be started";
        return;
    }
    QByteArray line;
    waitUntil(
        [&] {
            mutter_->waitForReadyRead(100);
            line += mutter_->readAllStandardOutput();
            return line.contains('\n') || mutter_->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    xEnv_ = env;
    waylandEnv_ = env;
    for (const QByteArray& pair : line.trimmed().split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0)
            continue;
        const QString name = QString::fromUtf8(pair.left(eq));
        const QString value = QString::fromUtf8(pair.mid(eq + 1));
        if (name == "DISPLAY")
            display_ = value;
        if (name != "WAYLAND_DISPLAY")
            xEnv_.insert(name, value);
        if (name != "DISPLAY" && name != "XAUTHORITY")
            waylandEnv_.insert(name, value);
    }
    if (display_.isEmpty() || !waylandEnv_.contains("WAYLAND_DISPLAY")) {
        QFile log(dir_.path() + "/mutter.log");
        log.open(QIODevice::ReadOnly);
        failure_ = "mutter did not start: " + QString::fromUtf8(log.readAll().right(2000));
        return;
    }
    waylandEnv_.insert("GDK_BACKEND", "wayland");
    waylandEnv_.insert("QT_QPA_PLATFORM", "wayland");
    xEnv_.insert("GDK_BACKEND", "x11");
    xEnv_.insert("QT_QPA_PLATFORM", "xcb");
    failure_.clear();
}

MutterSession::~MutterSession() {
    stopPrograms();
    if (!mutter_ || mutter_->state() == QProcess::NotRunning)
        return;
    // Mutter, Xwayland, the bus and the command: the whole group.
    const pid_t group = pid_t(mutter_->processId());
    ::kill(-group, SIGTERM);
    if (!mutter_->waitForFinished(5000))
        ::kill(-group, SIGKILL);
    mutter_->waitForFinished(3000);
    // Whatever of the group is left after the leader ended.
    ::kill(-group, SIGKILL);
}

QProcess& MutterSession::startVelamo(const QStringList& args) {
    return start(QStringLiteral(VELAMO_BINARY), args, xEnv_);
}

MutterSession::Result MutterSession::run(const QString& program, const QStringList& args,
                                         int timeoutMs, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(xEnv_);
    p.setWorkingDirectory(home());
    return runToEnd(p, program, args, timeoutMs, input);
}

void MutterSession::copy(const QString& mimeType, const QByteArray& bytes) {
    const QString file = writeFile(QStringLiteral("copy-%1").arg(copies_++), bytes);
    start("xclip", {"-quiet", "-selection", "clipboard", "-t", mimeType, "-i", file});
    waitUntil([&] {
        return run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
            .out.contains(mimeType.toUtf8());
    });
}

} // namespace velamo::test
