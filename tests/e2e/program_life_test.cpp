// The program's life where the outside world is unkind: signals while a start-up box or
// dialog is open, settings files that are no ordinary files, copies started from different
// environments or with planted folders, repeated failures, and writes cut off by a kill.
#include "support/e2e_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo::test {
namespace {

constexpr uid_t kNobody = 65534;
const bool kRoot = ::geteuid() == 0;

QImage smallPicture() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 30));
    image.setPixel(0, 0, qRgb(1, 2, 3));
    return image;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

int visibleWindows(E2eSession& session, const QString& pattern) {
    const QByteArray out =
        session.run("xdotool", {"search", "--onlyvisible", "--name", pattern}).out.trimmed();
    return out.isEmpty() ? 0 : int(out.split('\n').size());
}

// The session's folders opened to an ordinary user, who can then run Velamo in it.
void openToOthers(E2eSession& session) {
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& folder :
         {QFileInfo(session.home()).absolutePath(), session.home(), session.configHome()})
        ASSERT_TRUE(QFile::setPermissions(folder, open));
    QFile::setPermissions(session.configHome() + "/velamo.ini", QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ReadOther);
}

// The command line that runs Velamo as an ordinary user (nobody, when the tests run as
// root), with the environment's own lock folder taken away unless keepOwnFolder.
QStringList asOrdinaryUser(const QStringList& envChanges, const QStringList& args = {}) {
    QStringList command{"-u", "VELAMO_RUNTIME_DIR"};
    command << envChanges;
    if (kRoot)
        command << "setpriv"
                << "--reuid=65534"
                << "--regid=65534"
                << "--clear-groups";
    command << VELAMO_BINARY << args;
    return command;
}

// Starts Velamo in the session as an ordinary user (nobody, when the tests run as root),
// its lock in the session's runtime folder, handed to that user.
QProcess& startAsOrdinaryUser(E2eSession& session, const QStringList& args) {
    if (!kRoot)
        return session.startVelamo(args);
    ::chown(QFile::encodeName(session.runtimeDir()).constData(), kNobody, kNobody);
    return session.start(
        "setpriv",
        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", VELAMO_BINARY} + args);
}

// A read-only desktop that binds also root's tests: Velamo runs as an ordinary user.
void makeDesktopReadOnly(E2eSession& session) {
    openToOthers(session);
    ASSERT_TRUE(QFile::setPermissions(session.desktop(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
}

// ---- Signals during the start ----

enum class StartWindow { ErrorBox, SaveDialog };

struct SignalCase {
    StartWindow window;
    int signalNumber;
    const char* name;
};

// Before: SIGTERM closed the start-up error box but the program lived on without watching
// and kept the lock; with the Save dialog open at start the first SIGTERM was lost and the
// second killed the program without cleanup.
TEST(StartUpSignals, EndTheProgramAsTheExitButtonDoesWhateverWindowIsOpen) {
    const SignalCase cases[] = {
        {StartWindow::ErrorBox, SIGTERM, "error box, SIGTERM"},
        {StartWindow::ErrorBox, SIGHUP, "error box, SIGHUP"},
        {StartWindow::SaveDialog, SIGTERM, "Save dialog, SIGTERM"},
        {StartWindow::SaveDialog, SIGINT, "Save dialog, SIGINT"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        session.offerClipboard("image/png", encoded(smallPicture()));
        const bool errorBox = c.window == StartWindow::ErrorBox;
        // The failing save at start, or the file-name prompt at start.
        session.writeSettings(true, 1, !errorBox);
        if (errorBox)
            makeDesktopReadOnly(session);
        QProcess& velamo = startAsOrdinaryUser(session, {"-hd"});
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            return visibleWindows(session, errorBox ? QString("^Velamo$") : QString(".")) > 0;
        }));
        ::kill(pid_t(velamo.processId()), c.signalNumber);
        ASSERT_TRUE(velamo.waitForFinished(10000));
        EXPECT_EQ(velamo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(velamo.exitCode(), 0);
        EXPECT_TRUE(QDir(session.desktop()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The lock went with it: a new copy starts and stays.
        QProcess& next = startAsOrdinaryUser(session, {"-hd"});
        EXPECT_TRUE(session.waitUntilWatching(next));
        EXPECT_EQ(next.state(), QProcess::Running);
    }
}

// ---- Error boxes ----

// Before: the start-up failure had a box of its own, and a second box under it counted
// only the later failures. Now every failure adds to the one box.
TEST(StartUpFailure, LaterFailuresAddToItsBox) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1, false);
    makeDesktopReadOnly(session);
    session.offerClipboard("image/png", encoded(smallPicture()));
    QProcess& velamo = startAsOrdinaryUser(session, {"-hd"});
    ASSERT_TRUE(E2eSession::waitUntil([&] { return visibleWindows(session, "^Velamo$") == 1; }));

    for (int i = 0; i < 3; ++i) {
        QImage next = smallPicture();
        next.fill(qRgb(10 * i, 90, 140));
        const int done = DesktopSession::clipboardLogLines(velamo, "done");
        session.offerClipboard("image/png", encoded(next));
        ASSERT_TRUE(DesktopSession::waitForLogLine(velamo, "done", done));
    }
    // Nothing more is to happen: a second box for the last failure would be up by then.
    QThread::msleep(700);
    EXPECT_EQ(visibleWindows(session, "^Velamo$"), 1);
    EXPECT_EQ(velamo.state(), QProcess::Running);
}

// ---- Settings files that are no ordinary files ----

struct OddSettingsCase {
    const char* name;
    std::function<void(const QString& path)> make;
};

// Before: a FIFO hung the start in open() for ever (deaf to SIGTERM, holding the lock), a
// link to /dev/zero grew by 250 MB a second, and 100 MB of keys took 26 s and 2.8 GB.
TEST(OddSettingsFile, StartsAtOnceWithTheDefaultsAndEndsOnSigterm) {
    const OddSettingsCase cases[] = {
        {"FIFO",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"link to /dev/zero",
         [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"100 MB of keys",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray block = QByteArray("x=1\n").repeated(256 * 1024);
             for (int i = 0; i < 100; ++i)
                 ASSERT_EQ(f.write(block), block.size());
         }},
    };
    for (const OddSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        const QString path = session.configHome() + "/velamo.ini";
        c.make(path);
        QElapsedTimer timer;
        timer.start();
        QProcess& velamo = session.startVelamo();
        // Generous for a busy machine: the start takes well under a second when idle.
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !session.findWindow("^Velamo v").isEmpty(); }, std::chrono::seconds(15)));
        const qint64 ms = timer.elapsed();
        // Nothing is to happen: a settings file read without end would have grown the
        // memory by hundreds of MB in this second.
        QThread::msleep(1000);
        const double mb = E2eSession::memoryMb(velamo.processId(), "VmRSS:");
        std::printf("[ %s ] window after %lld ms, resident %.1f MB\n", c.name, qlonglong(ms), mb);
        EXPECT_GT(mb, 0);
        EXPECT_LT(mb, 250);
        ::kill(pid_t(velamo.processId()), SIGTERM);
        ASSERT_TRUE(velamo.waitForFinished(10000));
        EXPECT_EQ(velamo.exitCode(), 0);
    }
}

// ---- One copy per user ----

struct OneCopyCase {
    const char* name;
    bool firstHasRuntimeDir; // the first copy's environment names a runtime folder
    QStringList planted;     // folders another user (root) holds where ours would be
    bool cacheWritable;
    bool lockExpected;
};

const QStringList kSharedPlaces{"/tmp/velamo-65534", "/dev/shm/velamo-65534",
                                "/var/tmp/velamo-65534"};

// The shared places are the machine's own: a run of these tests from another checkout at the
// same time would plant and remove them under this one. Held for the test's whole run.
class SharedPlacesClaim {
  public:
    SharedPlacesClaim()
        : fd_(::open("/tmp/velamo-tests-shared-places.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SharedPlacesClaim() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SharedPlacesClaim(const SharedPlacesClaim&) = delete;
    SharedPlacesClaim& operator=(const SharedPlacesClaim&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Before: a copy started without XDG_RUNTIME_DIR did not see one started with it, and with
// /tmp/velamo-<uid> planted by another user and ~/.cache not writable every copy started
// without a lock: each picture was saved twice. Now only when no private folder at all
// can be had does a copy run without a lock, and it says so. One test, as the cases share
// the system's folders.
TEST(OneCopyPerUser, WhateverTheEnvironmentAndPlantedFolders) {
    const SharedPlacesClaim claim;
    ASSERT_TRUE(claim.held());
    const OneCopyCase cases[] = {
        {"first started with XDG_RUNTIME_DIR", true, {}, true, true},
        {"/tmp planted", false, {"/tmp/velamo-65534"}, true, true},
        {"/tmp planted, no cache", false, {"/tmp/velamo-65534"}, false, true},
        {"every shared folder planted, no cache", false, kSharedPlaces, false, false},
    };
    for (const OneCopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!kRoot && !c.planted.isEmpty())
            continue; // planting another user's folders needs root, as in CI
        E2eSession session;
        ASSERT_TRUE(session.ok());
        openToOthers(session);
        ASSERT_TRUE(QDir().mkpath(session.home() + "/.cache"));
        if (kRoot && c.cacheWritable) {
            ASSERT_EQ(::chown(QFile::encodeName(session.home() + "/.cache").constData(), kNobody,
                              kNobody),
                      0);
        }
        if (kRoot) {
            ASSERT_EQ(
                ::chown(QFile::encodeName(session.runtimeDir()).constData(), kNobody, kNobody), 0);
            for (const QString& place : kSharedPlaces)
                QDir(place).removeRecursively();
        }
        for (const QString& place : c.planted)
            ASSERT_TRUE(QDir().mkpath(place));

        const QStringList firstEnv = c.firstHasRuntimeDir
                                         ? QStringList{"XDG_RUNTIME_DIR=" + session.runtimeDir()}
                                         : QStringList{"-u", "XDG_RUNTIME_DIR"};
        QProcess& first = session.start("env", asOrdinaryUser(firstEnv));
        ASSERT_TRUE(session.waitUntilWatching(first));
        if (c.lockExpected) {
            // Meeting the first, the second ends by itself (limit for a loaded machine).
            const E2eSession::Result second =
                session.run("env", asOrdinaryUser({"-u", "XDG_RUNTIME_DIR"}), 30000);
            EXPECT_EQ(first.state(), QProcess::Running);
            EXPECT_EQ(second.exitCode, 0) << "the second copy did not end by itself";
            EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
        } else {
            // With no lock to meet, the second says so and runs beside the first.
            QProcess& second = session.start("env", asOrdinaryUser({"-u", "XDG_RUNTIME_DIR"}));
            EXPECT_TRUE(E2eSession::waitUntil(
                [&] { return DesktopSession::errorsSoFar(second).contains("without"); },
                std::chrono::seconds(30)));
            EXPECT_EQ(second.state(), QProcess::Running);
            EXPECT_EQ(first.state(), QProcess::Running);
            second.kill();
            second.waitForFinished();
            first.terminate();
            ASSERT_TRUE(first.waitForFinished(10000));
            EXPECT_TRUE(first.readAllStandardError().contains("without"));
        }
        first.kill();
        first.waitForFinished();
        if (kRoot)
            for (const QString& place : kSharedPlaces)
                QDir(place).removeRecursively();
    }
}

// A copy that is ending has stopped listening and may still hold the lock while it
// finishes a file; played here by the test holding the lock. Before: a start in that
// moment ended at once and unseen. Now it waits for the claim and runs; when the claim never
// comes free, it ends saying so.
TEST(OneCopyPerUser, AStartMeetingAnEndingCopyRunsOnceTheClaimIsFree) {
    const struct {
        const char* name;
        QStringList args;
        bool freed;
    } cases[] = {
        {"plain start", {}, true},
        {"--show", {"--show"}, true},
        {"claim never freed", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        const QByteArray lockPath = QFile::encodeName(session.runtimeDir() + "/Velamo.lock");
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

        QProcess& velamo = session.startVelamo(c.args);
        // Nothing is to happen while the claim is held: a start that gave up would have
        // ended by then.
        QThread::msleep(700);
        EXPECT_EQ(velamo.state(), QProcess::Running);
        if (c.freed) {
            ::close(lock);
            EXPECT_TRUE(E2eSession::waitUntil(
                [&] { return visibleWindows(session, QStringLiteral("^Velamo v")) > 0; }));
            EXPECT_EQ(velamo.state(), QProcess::Running);
        } else {
            ASSERT_TRUE(velamo.waitForFinished(10000));
            EXPECT_EQ(velamo.exitCode(), 0);
            EXPECT_TRUE(velamo.readAllStandardError().contains("does not answer"));
            ::close(lock);
        }
    }
}

// ---- Writes cut off by a kill ----

// Before: only the desktop was cleaned at start; a temporary file left in another folder by
// a kill during a Save As stayed for good. The note of the write leads the next start to it.
TEST(CutOffWrites, TheNextStartRemovesANotedTemporaryFileInAnyFolder) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    const QString elsewhere = session.home() + "/Pictures";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString left = elsewhere + "/.velamo-k3j5h6g7f8.tmp";
    writeFile(left, QByteArray(4096, 'x'));
    writeFile(elsewhere + "/.velamo-abcdefghij.tmp", "not noted: another program's");
    ASSERT_TRUE(QDir().mkpath(session.runtimeDir() + "/velamo-writes"));
    ASSERT_TRUE(QFile::link(left, session.runtimeDir() + "/velamo-writes/note"));

    ASSERT_TRUE(session.waitUntilWatching(session.startVelamo({"-hd"})));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
              QStringList{".velamo-abcdefghij.tmp"});
    EXPECT_TRUE(QDir(session.runtimeDir() + "/velamo-writes")
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
} // namespace velamo::test
