#include "support/wayland_session.h"

#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velamo::test {
namespace {

// Decides in one place whether files are handed over and commands wrapped. The two must agree, or
// programs running as "nobody" would meet files owned by root.
bool asRoot() {
    return ::geteuid() == 0;
}

// Whether "nobody" can run a program there: every folder above it searchable by others.
bool othersCanRun(const QString& path) {
    QFileInfo info(path);
    if (!(info.permissions() & QFileDevice::ExeOther))
        return false;
    for (QDir dir = info.dir(); !dir.isRoot(); dir.cdUp()) {
        if (!(QFileInfo(dir.path()).permissions() & QFileDevice::ExeOther))
            return false;
    }
    return true;
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, const QString& sessionBus) {
    if (!dir_.isValid()) {
        failure_ = "no temporary folder";
        return;
    }
    const QDir root(dir_.path());
    // No Xwayland: Velamo must get by as a pure Wayland client.
    writeFile("sway.conf", "xwayland disable\n"
                           "output HEADLESS-1 resolution 1280x1024\n"
                           "default_border normal\n");
    if (asRoot())
        handOver(dir_.path());

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env_ = withFolders(env);
    env_.insert("LANG", "C.UTF-8");
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env_.insert(name, qEnvironmentVariable(name));
    }

    if (!sessionBus.isEmpty())
        env_.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);

    const bool sway = compositor == Compositor::Sway;
    sway_ = sway;
    QProcessEnvironment compositorEnv = env_;
    QString program = "sway";
    QStringList args{"-c", dir_.path() + "/sway.conf"};
    if (sway) {
        compositorEnv.insert("WLR_BACKENDS", "headless");
        compositorEnv.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        compositorEnv.insert("WLR_RENDERER", "pixman");
    } else {
        // The binary carries a file capability that a container refuses to grant, and
        // then refuses to run: a copy has none. Without --xwayland it starts no X server.
        root.mkpath("bin");
        program = dir_.path() + "/bin/kwin_wayland";
        if (!QFile::copy("/usr/bin/kwin_wayland", program)) {
            failure_ = "kwin_wayland not found";
            return;
        }
        if (asRoot())
            handOver(dir_.path() + "/bin");
        // KWin offers its fake input (the key presses of the tests' kwin_key) only to
        // programs a desktop entry allows, which it finds through a service cache a private
        // session lacks; its own switch lets every client of this private session bind it.
        compositorEnv.insert("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
        args = {"--virtual", "--socket", "wayland-kwin", "--no-lockscreen"};
        if (sessionBus.isEmpty())
            args << "--no-global-shortcuts";
    }
    if (!sessionBus.isEmpty() && !sway) {
        // What a Plasma session gives the programs the bus starts (the portal and its KDE
        // backend among them), before KWin starts any.
        QStringList variables{"WAYLAND_DISPLAY=" + runtimeDir() + "/wayland-kwin",
                              "QT_QPA_PLATFORM=wayland", "XDG_CURRENT_DESKTOP=KDE"};
        for (const QString& name : env_.keys()) {
            if (name == "HOME" || name.startsWith("XDG_"))
                variables << name + "=" + env_.value(name);
        }
        const Result updated = run("dbus-update-activation-environment", variables);
        if (updated.exitCode != 0) {
            failure_ =
                "the activation environment could not be set: " + QString::fromUtf8(updated.err);
            return;
        }
        env_.insert("XDG_CURRENT_DESKTOP", "KDE");
    }
    compositor_ = std::make_unique<QProcess>();
    compositor_->setProcessEnvironment(compositorEnv);
    compositor_->setWorkingDirectory(home());
    compositor_->setStandardOutputFile(dir_.path() + "/compositor.log");
    compositor_->setStandardErrorFile(dir_.path() + "/compositor.log");
    const auto [wrapped, wrappedArgs] = asUser(program, args);
    compositor_->start(wrapped, wrappedArgs);
    if (!compositor_->waitForStarted(5000)) {
        failure_ = program + " could not be started";
        return;
    }
    QString ipc;
    waitUntil([&] {
        const QDir runtime(runtimeDir());
        const QStringList sockets = runtime.entryList({"wayland-*"}, QDir::System);
        const QStringList ipcs = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
        for (const QString& s : sockets) {
            if (!s.endsWith(".lock"))
                socket_ = runtime.filePath(s);
        }
        if (!ipcs.isEmpty())
            ipc = runtime.filePath(ipcs.first());
        return (!socket_.isEmpty() && (!sway || !ipc.isEmpty())) ||
               compositor_->state() == QProcess::NotRunning;
    });
    if (socket_.isEmpty() || (sway && ipc.isEmpty())) {
        QFile log(dir_.path() + "/compositor.log");
        log.open(QIODevice::ReadOnly);
        failure_ = program + " did not start: " + QString::fromUtf8(log.readAll().right(2000));
        socket_.clear();
        return;
    }
    env_.insert("WAYLAND_DISPLAY", socket_);
    if (sway)
        env_.insert("SWAYSOCK", ipc);
}

WaylandSession::~WaylandSession() {
    stopPrograms();
    if (compositor_)
        stop(*compositor_);
}

// Leaves the command as it is for an ordinary user. Under root, "sway -c FILE" becomes "setpriv
// --reuid=65534 --regid=65534 --clear-groups -- sway -c FILE"; the "--" keeps setpriv from reading
// the program's options as its own. Although const, it may write a copy of the program to disk.
std::pair<QString, QStringList> WaylandSession::asUser(const QString& program,
                                                       const QStringList& args) const {
    if (!asRoot())
        return {program, args};
    // A build under a private folder (root's home in CI) is out of nobody's reach: a copy
    // in the session's folder is run instead.
    QString reachable = program;
    // A bare name such as "sway" is looked up through PATH and is not checked here.
    if (QFileInfo(program).isAbsolute() && !othersCanRun(program)) {
        reachable = dir_.path() + "/bin/" + QFileInfo(program).fileName();
        // The copy is made at the first start and used again for later ones.
        if (!QFileInfo::exists(reachable)) {
            QDir(dir_.path()).mkpath("bin");
            QFile::copy(program, reachable);
        }
    }
    QStringList wrapped{"--reuid=" + QString::number(kNobody),
                        "--regid=" + QString::number(kNobody), "--clear-groups", "--", reachable};
    return {"setpriv", wrapped + args};
}

QProcess& WaylandSession::startVelamo(const QStringList& args) {
    QProcessEnvironment env = env_;
    // Set on a copy of env_, so other programs do not see it. Naming only "wayland" leaves Qt no
    // other platform to fall back on.
    env.insert("QT_QPA_PLATFORM", "wayland");
    return spawn(QStringLiteral(VELAMO_BINARY), args, env);
}

WaylandSession::Result WaylandSession::run(const QString& program, const QStringList& args,
                                           int timeoutMs, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(home());
    const auto [wrapped, wrappedArgs] = asUser(program, args);
    return runToEnd(p, wrapped, wrappedArgs, timeoutMs, input);
}

QString WaylandSession::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = DesktopSession::writeFile(name, bytes);
    if (asRoot())
        ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody);
    return path;
}

void WaylandSession::copy(const QString& mimeType, const QByteArray& bytes) {
    const QString file = writeFile(QStringLiteral("copy-%1").arg(copies_++), bytes);
    // --foreground keeps wl-copy as our child, so the session owns and ends it; its
    // standard input is the file, given through sh so that setpriv keeps it.
    QProcess* previous = lastCopy_;
    lastCopy_ =
        &start("sh", {"-c", "exec wl-copy --foreground --type \"$0\" < \"$1\"", mimeType, file});
    // The compositor has taken the new source once it cancelled the one before (whose
    // wl-copy then ends), or, with none before, once it offers the type.
    waitUntil([&] {
        if (previous && previous->state() != QProcess::NotRunning)
            return previous->waitForFinished(50), false;
        return run("wl-paste", {"--list-types"}).out.contains(mimeType.toUtf8());
    });
}

// Output that is not valid JSON, or none, gives an empty object.
QJsonObject WaylandSession::tree() {
    return QJsonDocument::fromJson(run("swaymsg", {"-r", "-t", "get_tree"}).out).object();
}

namespace {

bool hasVisible(const QJsonObject& node, const QRegularExpression& title) {
    if (node.value("visible").toBool() && node.value("pid").toInt() > 0 &&
        title.match(node.value("name").toString()).hasMatch())
        return true;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (hasVisible(child.toObject(), title))
                return true;
        }
    }
    return false;
}

} // namespace

bool WaylandSession::pressKey() {
    const Result r = sway_ ? run("wtype", {"-k", "Shift_L"}) : run(KWIN_KEY_BINARY, {});
    if (r.exitCode != 0)
        ADD_FAILURE() << "no key press: " << r.err.constData();
    return r.exitCode == 0;
}

bool WaylandSession::showsWindow(const QString& titlePattern) {
    if (!sway_) {
        ADD_FAILURE() << "KWin's windows cannot be listed by a client";
        return false;
    }
    return hasVisible(tree(), QRegularExpression(titlePattern));
}

} // namespace velamo::test
