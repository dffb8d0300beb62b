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
    const QDir root(dir_.path());
    for (const char* sub : {"home/Desktop", "home/.config", "etc-xdg", "runtime"})
        root.mkpath(sub);
    const QString runtime = dir_.path() + "/runtime";
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", configHome());
    env.insert("XDG_CONFIG_DIRS", dir_.path() + "/etc-xdg");
    env.insert("XDG_DATA_HOME", home() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home() + "/.cache");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("VELAMO_RUNTIME_DIR", runtime);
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
    E2eSession::waitUntil(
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
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        QProcess& p = **it;
        if (p.state() == QProcess::NotRunning)
            continue;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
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

QStringList MutterSession::desktopFiles() const {
    return QDir(desktop()).entryList(QDir::Files, QDir::Name);
}

QProcess& MutterSession::start(const QString& program, const QStringList& args,
                               const QProcessEnvironment& env) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(home());
    process->start(program, args);
    process->waitForStarted(5000);
    children_.push_back(std::move(process));
    return *children_.back();
}

QProcess& MutterSession::startVelamo(const QStringList& args) {
    return start(QStringLiteral(VELAMO_BINARY), args, xEnv_);
}

E2eSession::Result MutterSession::run(const QString& program, const QStringList& args,
                                      int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(xEnv_);
    p.setWorkingDirectory(home());
    return E2eSession::runToEnd(p, program, args, timeoutMs);
}

} // namespace velamo::test
