#include "e2e_session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace velamo::test {

E2eSession::E2eSession(const QString& screen) {
    if (!dir_.isValid())
        return;
    const QDir root(dir_.path());
    for (const char* sub : {"home/Desktop", "home/.config", "etc-xdg", "runtime"})
        root.mkpath(sub);
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);

    // -displayfd lets the server pick a free display and tell us its number.
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                          "-noreset"});
    if (!xvfb_->waitForStarted(5000))
        return;
    QByteArray line;
    waitUntil([&] {
        xvfb_->waitForReadyRead(100);
        line += xvfb_->readAllStandardOutput();
        return line.contains('\n');
    });
    bool parsed = false;
    const int number = line.trimmed().toInt(&parsed);
    if (!parsed)
        return;
    display_ = number;

    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove("WAYLAND_DISPLAY");
    env_.remove("QT_QPA_PLATFORM");
    env_.insert("DISPLAY", display());
    env_.insert("HOME", home());
    env_.insert("XDG_CONFIG_HOME", configHome());
    env_.insert("XDG_CONFIG_DIRS", configDirs());
    env_.insert("XDG_RUNTIME_DIR", runtimeDir());
    // The lock (and what the program keeps beside it) in the session, not the user's.
    env_.insert("VELAMO_RUNTIME_DIR", runtimeDir());
    env_.insert("XDG_DATA_HOME", home() + "/.local/share");
    env_.insert("XDG_CACHE_HOME", home() + "/.cache");
}

E2eSession::~E2eSession() {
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
    if (xvfb_ && xvfb_->state() != QProcess::NotRunning) {
        xvfb_->terminate();
        if (!xvfb_->waitForFinished(3000)) {
            xvfb_->kill();
            xvfb_->waitForFinished(3000);
        }
    }
}

QProcess& E2eSession::spawn(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->setWorkingDirectory(home());
    process->start(program, args);
    process->waitForStarted(5000);
    children_.push_back(std::move(process));
    return *children_.back();
}

QProcess& E2eSession::startVelamo(const QStringList& args) {
    return spawn(QStringLiteral(VELAMO_BINARY), args);
}

E2eSession::Result E2eSession::run(const QString& program, const QStringList& args, int timeoutMs,
                                   const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(home());
    return runToEnd(p, program, args, timeoutMs, input);
}

E2eSession::Result E2eSession::runToEnd(QProcess& p, const QString& program,
                                        const QStringList& args, int timeoutMs,
                                        const QByteArray& input) {
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(5000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

void E2eSession::offerClipboard(const QString& mimeType, const QByteArray& bytes) {
    const QString file = dir_.path() + QStringLiteral("/clip-%1").arg(children_.size());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    // -quiet keeps xclip in the foreground so the session owns and ends it.
    spawn("xclip", {"-quiet", "-selection", "clipboard", "-t", mimeType, "-i", file});
    // Wait until the server knows the new owner.
    waitUntil([&] {
        return run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
            .out.contains(mimeType.toUtf8());
    });
}

QString E2eSession::findWindow(const QString& namePattern, bool onlyVisible) {
    QStringList args{"search"};
    if (onlyVisible)
        args << "--onlyvisible";
    args << "--name" << namePattern;
    const Result r = run("xdotool", args);
    const QList<QByteArray> ids = r.out.trimmed().split('\n');
    return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
}

QString E2eSession::windowName(const QString& windowId) {
    return QString::fromUtf8(run("xdotool", {"getwindowname", windowId}).out.trimmed());
}

QStringList E2eSession::desktopFiles() const {
    return QDir(desktop()).entryList(QDir::Files, QDir::Name);
}

double E2eSession::memoryMb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

bool E2eSession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QByteArray encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QImage noise(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

} // namespace velamo::test
