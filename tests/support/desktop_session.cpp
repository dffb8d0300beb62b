#include "support/desktop_session.h"

#include "support/e2e_session.h"
#include "support/wayland_session.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace velamo::test {

DesktopSession::DesktopSession() {
    if (!dir_.isValid())
        return;
    const QDir folder(dir_.path());
    for (const char* sub : {"home/Desktop", "home/.config", "etc-xdg", "runtime"})
        folder.mkpath(sub);
    QFile::setPermissions(runtimeDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

DesktopSession::~DesktopSession() {
    stopPrograms();
}

QProcessEnvironment DesktopSession::withFolders(QProcessEnvironment env) const {
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", configHome());
    env.insert("XDG_CONFIG_DIRS", configDirs());
    env.insert("XDG_DATA_HOME", home() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home() + "/.cache");
    env.insert("XDG_RUNTIME_DIR", runtimeDir());
    // The lock (and what the program keeps beside it) in the session, not the user's.
    env.insert("VELAMO_RUNTIME_DIR", runtimeDir());
    // Each holding Velamo notices is a line on its stderr: the sign that it watches.
    env.insert("QT_LOGGING_RULES", "velamo.clipboard.debug=true");
    return env;
}

QProcess& DesktopSession::spawn(const QString& program, const QStringList& args,
                                const QProcessEnvironment& env) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(home());
    const auto [wrapped, wrappedArgs] = command(program, args);
    process->start(wrapped, wrappedArgs);
    process->waitForStarted(5000);
    children_.push_back(std::move(process));
    return *children_.back();
}

void DesktopSession::stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

void DesktopSession::stopPrograms() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        stop(**it);
    children_.clear();
}

QStringList DesktopSession::desktopFiles() const {
    return QDir(desktop()).entryList(QDir::Files, QDir::Name);
}

QString DesktopSession::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = root() + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

void DesktopSession::writeSettings(bool autoSave, int autoSaveType, bool askFileName) {
    writeSettings(QStringLiteral("[Velamo]\nautoSave=%1\neFlNm=%2\nautoSaveType=%3\n")
                      .arg(int(autoSave))
                      .arg(int(askFileName))
                      .arg(autoSaveType)
                      .toUtf8());
}

bool DesktopSession::waitUntilWatching(QProcess& velamo) {
    // Of a type of its own, so that a test waiting for the type of its next copy does not
    // take the probe for it.
    copy("application/x-velamo-probe", "probe");
    // Peeked, not read: the test may still read all the program said.
    velamo.setReadChannel(QProcess::StandardError);
    const bool noticed = waitUntil(
        [&] {
            velamo.waitForReadyRead(50);
            return velamo.peek(velamo.bytesAvailable()).contains("notice");
        },
        std::chrono::seconds(20));
    velamo.setReadChannel(QProcess::StandardOutput);
    return noticed;
}

QProcess* DesktopSession::startWatching(const Start& how) {
    if (!ok()) {
        ADD_FAILURE() << qPrintable(failure());
        return nullptr;
    }
    writeSettings(how.autoSave, how.autoSaveType, how.askFileName);
    QProcess& velamo = startVelamo(how.args);
    const bool shown = how.args.value(0) != QLatin1String("-hd");
    if (shown && !waitUntil([&] { return showsWindow(QStringLiteral("^Velamo v")); },
                            std::chrono::seconds(20))) {
        ADD_FAILURE() << "no window shown; Velamo said: " << errorsSoFar(velamo).constData();
        return nullptr;
    }
    if (!waitUntilWatching(velamo)) {
        ADD_FAILURE() << "Velamo does not watch the clipboard; it said: "
                      << errorsSoFar(velamo).constData();
        return nullptr;
    }
    return &velamo;
}

int DesktopSession::clipboardLogLines(QProcess& velamo, const char* word) {
    const QByteArray start = QByteArray(kClipboardLog) + word;
    int n = 0;
    for (const QByteArray& line : errorsSoFar(velamo).split('\n'))
        n += line.startsWith(start);
    return n;
}

bool DesktopSession::waitForLogLine(QProcess& velamo, const char* word, int before,
                                    std::chrono::milliseconds timeout) {
    return waitUntil([&] { return clipboardLogLines(velamo, word) > before; }, timeout);
}

bool DesktopSession::showsWindow(const QString& titlePattern) {
    return !run("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
                .out.trimmed()
                .isEmpty();
}

QByteArray DesktopSession::errorsSoFar(QProcess& process) {
    const QProcess::ProcessChannel channel = process.readChannel();
    process.setReadChannel(QProcess::StandardError);
    process.waitForReadyRead(0);
    const QByteArray said = process.peek(process.bytesAvailable());
    process.setReadChannel(channel);
    return said;
}

DesktopSession::Result DesktopSession::runToEnd(QProcess& p, const QString& program,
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

double DesktopSession::memoryMb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

bool DesktopSession::waitUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

const char* nameOf(SessionKind kind) {
    switch (kind) {
    case SessionKind::Xvfb:
        return "Xvfb";
    case SessionKind::Sway:
        return "Sway";
    case SessionKind::Kwin:
        return "Kwin";
    }
    return "?";
}

std::unique_ptr<DesktopSession> startSession(SessionKind kind) {
    switch (kind) {
    case SessionKind::Xvfb:
        return std::make_unique<E2eSession>();
    case SessionKind::Sway:
        return std::make_unique<WaylandSession>(WaylandSession::Compositor::Sway);
    case SessionKind::Kwin:
        return std::make_unique<WaylandSession>(WaylandSession::Compositor::Kwin);
    }
    return nullptr;
}

QStringList SavedPictures::newFiles() {
    QStringList fresh;
    for (const QString& name : session_.desktopFiles()) {
        if (!seen_.contains(name) && !name.startsWith('.'))
            fresh << name;
    }
    for (const QString& name : fresh)
        seen_.insert(name);
    return fresh;
}

void SavedPictures::expectNext(const QImage& picture, const char* what) {
    SCOPED_TRACE(what);
    QStringList fresh;
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] {
            fresh += newFiles();
            return !fresh.isEmpty();
        },
        std::chrono::seconds(20)))
        << "nothing saved";
    QThread::msleep(300); // a second file for the same copy would come now
    fresh += newFiles();
    ASSERT_EQ(fresh.size(), 1) << qPrintable(fresh.join(' '));
    const QImage saved(session_.desktop() + "/" + fresh.first());
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture);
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

QRgb coordinateColour(int x, int y) {
    return qRgb(2 * x, 3 * y, 100);
}

QImage coordinatePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, coordinateColour(x, y));
    return image;
}

std::optional<QPoint> findPicture(const QImage& s, const std::function<QRgb(int, int)>& colourAt) {
    for (int y = 0; y + 1 < s.height(); ++y)
        for (int x = 0; x + 1 < s.width(); ++x)
            if (s.pixel(x, y) == colourAt(0, 0) && s.pixel(x + 1, y) == colourAt(1, 0) &&
                s.pixel(x, y + 1) == colourAt(0, 1))
                return QPoint(x, y);
    return std::nullopt;
}

QImage quadrants(int width, int height, int shade) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y,
                           !bottom ? (right ? qRgb(20, 200, shade + 10) : qRgb(230, shade, 20))
                                   : (right ? qRgb(250, 240, 60) : qRgb(shade, 60, 220)));
        }
    return image;
}

} // namespace velamo::test
