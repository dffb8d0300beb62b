// Velamo among other programs that own the clipboard: fast ones, slow ones, ones that die
// half way, refuse or answer nonsense. Every picture is saved once, nothing is saved twice,
// and the window answers Ctrl+F12 while an owner is slow.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

// A small picture whose colour says which one it is.
QImage numbered(int n, int width = 24, int height = 16) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(n % 256, (n * 7) % 256, 255 - n % 256));
    image.setPixel(0, 0, qRgb(1, 2, 3)); // an asymmetric corner shows flips
    return image;
}

// The saved pictures: a file being written is hidden until it is complete.
// Watches folder for a file whose name starts with prefix being made, and runs act the moment
// it is: a write that lasts some milliseconds can fall between two listings of the folder.
class CreationWatch {
  public:
    explicit CreationWatch(const QString& folder)
        : fd_(inotify_init1(IN_CLOEXEC)),
          watch_(inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE)) {}
    ~CreationWatch() { ::close(fd_); }
    bool ok() const { return fd_ >= 0 && watch_ >= 0; }

    bool waitFor(const QString& prefix, int timeoutMs, const std::function<void()>& act) {
        QElapsedTimer clock;
        clock.start();
        alignas(inotify_event) char buffer[4096];
        while (clock.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len && QString::fromLocal8Bit(e->name).startsWith(prefix)) {
                    act();
                    return true;
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return false;
    }

  private:
    int fd_;
    int watch_;
};

QStringList allDesktopFiles(E2eSession& session) {
    return QDir(session.desktop()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QImage savedPicture(E2eSession& session, const QString& name) {
    return QImage(session.desktop() + "/" + name).convertToFormat(QImage::Format_RGB32);
}

QString writeFile(E2eSession& session, const QString& name, const QByteArray& bytes) {
    const QString path = session.home() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Starts the misbehaving owner and waits until it owns the clipboard.
QProcess& startOwner(E2eSession& session, const QString& mode, const QByteArray& bytes,
                     const QString& extra = {}) {
    static int n = 0;
    QStringList args{mode, "image/png",
                     writeFile(session, QStringLiteral("owned-%1").arg(++n), bytes)};
    if (!extra.isEmpty())
        args << extra;
    QProcess& owner = session.start(BAD_OWNER_BINARY, args);
    E2eSession::waitUntil([&] {
        owner.waitForReadyRead(50);
        return owner.canReadLine() || owner.state() == QProcess::NotRunning;
    });
    return owner;
}

// The saved pictures, by their first-row colour; the test fails on any that is not one of
// the offered ones.
void expectSavedExactly(E2eSession& session, const QList<QImage>& expected) {
    const QStringList files = session.desktopFiles();
    ASSERT_EQ(files.size(), expected.size()) << qPrintable(files.join(' '));
    for (int i = 0; i < expected.size(); ++i) {
        bool found = false;
        for (const QString& f : files)
            found = found || savedPicture(session, f) == expected[i];
        EXPECT_TRUE(found) << "picture " << i << " not saved";
    }
}

struct OwnerCase {
    const char* name;
    const char* mode;
    bool bigPicture;    // in INCR pieces
    bool picturesSaved; // whether the owner's picture is saved at all
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

class MisbehavingOwner : public testing::TestWithParam<OwnerCase> {};

// Before: Qt's clipboard re-read the old content after each failure and saved it again,
// or waited seconds on a silent owner with the window frozen.
TEST_P(MisbehavingOwner, ItsPictureIsSavedAtMostOnceAndTheNextOneOnce) {
    const OwnerCase c = GetParam();
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching());

    const QImage first = numbered(1);
    session.offerClipboard("image/png", encoded(first));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));

    const QImage bad = c.bigPicture ? noise(400, 300, 7) : numbered(2);
    QProcess& owner = startOwner(session, c.mode, encoded(bad));

    // The window answers while the owner misbehaves.
    QElapsedTimer shown;
    shown.start();
    XDriver(session).keys({"ctrl+F12"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
    RecordProperty("ctrl_f12_ms", int(shown.elapsed()));
    std::printf("[ %s ] window shown %lld ms after Ctrl+F12\n", c.name, shown.elapsed());

    // A good picture next is the positive sign that the bad one has been dealt with.
    const QImage last = numbered(3);
    if (c.picturesSaved) {
        ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 2; }));
    }
    session.offerClipboard("image/png", encoded(last));
    const int expectedFiles = c.picturesSaved ? 3 : 2;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return session.desktopFiles().size() >= expectedFiles; }));
    QThread::msleep(300); // nothing more is to come: a second file would be there by then
    if (c.picturesSaved) {
        expectSavedExactly(session, {first, bad, last});
    } else {
        expectSavedExactly(session, {first, last});
    }
    owner.kill();
}

INSTANTIATE_TEST_SUITE_P(
    Owners, MisbehavingOwner,
    testing::Values(OwnerCase{"Silent", "silent", false, false},
                    OwnerCase{"Refusing", "refuse", false, false},
                    OwnerCase{"DyingAfterTargets", "die-after-targets", false, false},
                    OwnerCase{"DyingMidIncr", "die-mid-incr", true, false},
                    OwnerCase{"WrongFormat", "wrong-format", false, false},
                    OwnerCase{"HugeTargetsList", "huge-targets", false, true},
                    OwnerCase{"LargeInIncrPieces", "good", true, true},
                    // Against the rules, but such programs exist.
                    OwnerCase{"AnsweringWithCurrentTime", "current-time", false, true},
                    OwnerCase{"AnsweringWithCurrentTimeInIncrPieces", "current-time", true, true}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

struct TardyCase {
    const char* name;
    const char* mode;
    QImage picture;
    const char* extra;
};
void PrintTo(const TardyCase& c, std::ostream* os) {
    *os << c.name;
}

class TardyOwner : public testing::TestWithParam<TardyCase> {};

// Before: Qt gave up after 5 s of a slow owner, lost the picture, and the window answered
// Ctrl+F12 only after the wait. An owner that read no event for 4 s after it copied (a
// screenshot tool on a loaded desktop) was given up for good, and its picture never saved.
TEST_P(TardyOwner, ItsPictureArrivesWhileTheWindowAnswers) {
    const TardyCase& c = GetParam();
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* velamo = session.startWatching();
    ASSERT_TRUE(velamo);

    const int notices = DesktopSession::clipboardLogLines(*velamo, "notice");
    QProcess& owner = startOwner(session, c.mode, encoded(c.picture), c.extra);
    // The keys come once Velamo is at the owner's picture.
    ASSERT_TRUE(DesktopSession::waitForLogLine(*velamo, "notice", notices));
    XDriver(session).keys({"ctrl+F12"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
    // Shown while the transfer still runs: nothing was saved yet.
    EXPECT_TRUE(session.desktopFiles().isEmpty());

    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; },
                                      std::chrono::seconds(30)));
    EXPECT_EQ(savedPicture(session, session.desktopFiles().first()), c.picture);
    owner.kill();
}

INSTANTIATE_TEST_SUITE_P(
    Owners, TardyOwner,
    testing::Values(
        // ~1.2 MB: 20 pieces, 300 ms apart.
        TardyCase{"SlowInIncrPieces", "slow-incr", noise(700, 600, 11), "65536"},
        // INCR once it answers.
        TardyCase{"BusyForSixSeconds", "busy", noise(500, 400, 13), "6000"}),
    [](const testing::TestParamInfo<TardyCase>& info) { return info.param.name; });

// Before: the paste button waited for the owner with the window frozen, then gave up
// without a word.
TEST(PasteButton, ReadsBesideTheWindowAndSaysWhenThePictureCannotBeRead) {
    E2eSession session;
    ASSERT_TRUE(session.startWatching({.autoSave = false, .args = {}}));
    const QString id = session.findWindow(kWindowName);
    QProcess& owner = startOwner(session, "refuse", encoded(numbered(4)));
    // The paste button sits at 3,8 (25 x 25) in the tool column.
    XDriver(session).click(id, QPoint(15, 20));
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow("^Velamo$").isEmpty(); }));
    owner.kill();
}

// Before: when the program that copied went away, the clipboard manager took the clipboard
// over with the same picture and it was saved a second time.
TEST(ClipboardManager, TakingOverThePictureOfAnOwnerThatWentAwayIsNoNewCopy) {
    const struct {
        const char* name;
        bool sameContent;
    } cases[] = {{"same picture", true}, {"another picture", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        ASSERT_TRUE(session.startWatching());

        const QImage copied = noise(300, 200, 21);
        // The manager keeps what it read: the same pixels, encoded as BMP this time.
        QByteArray kept;
        QBuffer buffer(&kept);
        buffer.open(QIODevice::WriteOnly);
        (c.sameContent ? copied : numbered(5)).save(&buffer, "BMP");
        QProcess& manager = session.start(
            BAD_OWNER_BINARY, {"manager", "image/bmp", writeFile(session, "kept.bmp", kept)});
        ASSERT_TRUE(manager.waitForReadyRead(5000));
        manager.readLine();

        QProcess& owner = startOwner(session, "good", encoded(copied));
        ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
        owner.kill(); // its client goes: the manager takes over
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            manager.waitForReadyRead(50);
            return manager.canReadLine();
        }));
        const int expected = c.sameContent ? 1 : 2;
        ASSERT_TRUE(
            E2eSession::waitUntil([&] { return int(session.desktopFiles().size()) >= expected; },
                                  std::chrono::seconds(5)));
        // A takeover is judged once its picture is decoded: a good copy after it shows
        // that it has been dealt with.
        const QImage next = numbered(9);
        session.offerClipboard("image/png", encoded(next));
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return int(session.desktopFiles().size()) >= expected + 1; }));
        QThread::msleep(300); // nothing more is to come: a second file would be there by then
        if (c.sameContent)
            expectSavedExactly(session, {copied, next});
        else
            expectSavedExactly(session, {copied, numbered(5), next});

        // The same picture copied again by a program is a new copy.
        QProcess& again = startOwner(session, "good", encoded(copied));
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return int(session.desktopFiles().size()) == expected + 2; }));
        again.kill();
        manager.kill();
    }
}

// Before: the time between the owner going away and a new owner taking the clipboard was
// read off this process's clock as it dealt with each event, so a takeover 200 ms after the
// owner went, seen a second late by a busy Velamo, counted as a new copy: a second file.
TEST(ClipboardKeeper, TakingOverRightAfterTheOwnerWentIsNoNewCopyHoweverLateItIsSeen) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* watching = session.startWatching();
    ASSERT_TRUE(watching);
    QProcess& velamo = *watching;

    const QImage copied = noise(300, 200, 27);
    QProcess& keeper =
        session.start(BAD_OWNER_BINARY, {"keeper", "image/png",
                                         writeFile(session, "kept.png", encoded(copied)), "200"});
    ASSERT_TRUE(keeper.waitForReadyRead(5000));
    keeper.readLine();
    QProcess& owner = startOwner(session, "good", encoded(copied));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }))
        << DesktopSession::errorsSoFar(velamo).constData();
    const int notices = DesktopSession::clipboardLogLines(velamo, "notice");
    owner.kill();
    // Velamo sees the owner go, then nothing for a second, while the keeper takes over.
    ASSERT_TRUE(DesktopSession::waitForLogLine(velamo, "notice", notices))
        << DesktopSession::errorsSoFar(velamo).constData();
    const pid_t pid = pid_t(velamo.processId());
    ::kill(pid, SIGSTOP);
    const bool took = E2eSession::waitUntil([&] {
        keeper.waitForReadyRead(50);
        return keeper.canReadLine();
    });
    QThread::msleep(1000); // the second in which Velamo is stopped: what the test is about
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(took) << "the keeper did not take the clipboard over";

    const QImage next = numbered(11);
    session.offerClipboard("image/png", encoded(next));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() >= 2; }))
        << DesktopSession::errorsSoFar(velamo).constData();
    QThread::msleep(300); // nothing more is to come: a third file would be there by then
    expectSavedExactly(session, {copied, next});
    keeper.kill();
}

// Before: at 37 pictures a second, notices piled up during a capture and each read what
// the clipboard held by then: 100 files, but only 87 to 97 different pictures.
TEST(Burst, EveryPictureCaughtIsSavedOnceAndTheLastIsCaught) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching());

    constexpr int kPictures = 100;
    for (int i = 0; i < kPictures; ++i)
        writeFile(session, QStringLiteral("burst-%1").arg(i), encoded(numbered(i + 10)));
    QElapsedTimer clock;
    clock.start();
    QProcess& owner =
        session.start(BAD_OWNER_BINARY, {"burst", "image/png", session.home() + "/burst",
                                         QString::number(kPictures)});
    ASSERT_TRUE(owner.waitForReadyRead(5000));
    const double seconds = kPictures * 27 / 1000.0;
    // The owner holds the last picture until the session ends, and captures go in order:
    // once it is saved, every picture caught has been.
    const QImage lastPicture = numbered(kPictures - 1 + 10);
    QSet<QString> looked;
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] {
            for (const QString& f : session.desktopFiles()) {
                if (!looked.contains(f) && savedPicture(session, f) == lastPicture)
                    return true;
                looked.insert(f);
            }
            return false;
        },
        std::chrono::seconds(60)));
    QThread::msleep(300); // nothing more is to come: a duplicate would be there by then
    const int count = int(session.desktopFiles().size());

    QSet<int> seen;
    int duplicates = 0;
    for (const QString& f : session.desktopFiles()) {
        const QImage saved = savedPicture(session, f);
        ASSERT_FALSE(saved.isNull()) << qPrintable(f);
        const int n = qRed(saved.pixel(5, 5)) - 10;
        ASSERT_EQ(saved, numbered(n + 10)) << qPrintable(f);
        if (seen.contains(n))
            ++duplicates;
        seen.insert(n);
    }
    std::printf("[ Burst ] %d pictures offered in %.2f s (%.0f a second): %d saved, %lld "
                "different\n",
                kPictures, seconds, kPictures / seconds, count, qlonglong(seen.size()));
    RecordProperty("caught", int(seen.size()));
    EXPECT_EQ(duplicates, 0);
    // The last picture stays on the clipboard: it is always caught. How many of the others
    // are caught depends on the machine's speed and load (100 of 100 on a quiet machine),
    // a figure for the report, not a pass mark.
    EXPECT_TRUE(seen.contains(kPictures - 1));
}

// Before: a logout (SIGTERM) during a large write left the hidden temporary file behind.
TEST(Termination, SigtermDuringAWriteEndsCleanlyAndLeavesNoTemporaryFile) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* watching = session.startWatching();
    ASSERT_TRUE(watching);
    QProcess& velamo = *watching;

    // Flat colour: small on the clipboard, about 100 MB as a bitmap on the desktop.
    QImage big(5800, 5800, QImage::Format_RGB32);
    big.fill(qRgb(90, 140, 200));
    CreationWatch watch(session.desktop());
    ASSERT_TRUE(watch.ok());
    session.offerClipboard("image/png", encoded(big));
    // Ended the moment its temporary file is made, while the bitmap is being written.
    ASSERT_TRUE(
        watch.waitFor(".velamo-", 20000, [&] { ::kill(pid_t(velamo.processId()), SIGTERM); }));
    ASSERT_TRUE(velamo.waitForFinished(20000));
    EXPECT_EQ(velamo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velamo.exitCode(), 0);

    // The write was finished or removed: no temporary file, no partial picture.
    for (const QString& f : allDesktopFiles(session)) {
        EXPECT_FALSE(f.startsWith(".velamo-")) << qPrintable(f);
        EXPECT_EQ(QImageReader(session.desktop() + "/" + f).size(), big.size()) << qPrintable(f);
        EXPECT_EQ(QFileInfo(session.desktop() + "/" + f).size(), 54 + 5800 * 5800 * 3)
            << qPrintable(f);
    }
}

TEST(Termination, AStartRemovesOurLeftoverTemporaryFilesOnly) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    const QStringList kept{".velamo-short.tmp", "notes.tmp", ".velamo-0123456789.tmp.bak"};
    for (const QString& name : kept + QStringList{".velamo-abcdefghij.tmp"})
        writeFile(session, "Desktop/" + name, "x");
    // A link by that name is never followed nor removed.
    ASSERT_TRUE(
        QFile::link(session.home() + "/precious", session.desktop() + "/.velamo-0123456789.tmp"));
    writeFile(session, "precious", "keep");

    ASSERT_TRUE(session.waitUntilWatching(session.startVelamo({"-hd"})));
    QStringList expected = kept + QStringList{".velamo-0123456789.tmp"};
    expected.sort();
    QStringList left = allDesktopFiles(session);
    left.sort();
    EXPECT_EQ(left, expected);
    QFile precious(session.home() + "/precious");
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("keep"));
}

// Before: the temporary file stayed in the moved folder for ever, its note gone.
TEST(MovedDesktop, RenamedMidSaveLeavesNoTemporaryFileAnywhereAndTheUserIsTold) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    QProcess& velamo = session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));

    QImage big(5800, 5800, QImage::Format_RGB32); // about 100 MB as a bitmap
    big.fill(qRgb(90, 140, 200));
    const QString moved = session.home() + "/Desktop.old";
    CreationWatch watch(session.desktop());
    ASSERT_TRUE(watch.ok());
    session.offerClipboard("image/png", encoded(big));
    ASSERT_TRUE(watch.waitFor(".velamo-", 20000,
                              [&] { ASSERT_TRUE(QDir().rename(session.desktop(), moved)); }));

    // Told in the error box, and on standard error.
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow("^Velamo$").isEmpty(); },
                                      std::chrono::seconds(30)));
    velamo.waitForReadyRead(1000);
    EXPECT_TRUE(velamo.readAllStandardError().contains("taşındı"));
    const auto everything = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    };
    EXPECT_TRUE(everything(moved).isEmpty()) << qPrintable(everything(moved).join(' '));
    EXPECT_TRUE(everything(session.desktop()).isEmpty());
    // Nor does a note remain for a later start to chase.
    EXPECT_TRUE(everything(session.runtimeDir() + "/velamo-writes").isEmpty());
}

// Before: the guess of a PNG met a 2 GB claim and was dropped mid-way; the owner, serving
// one request at a time, then heard nothing more, and the log said it stopped answering.
TEST(HugeClaim, IsReadToItsEndAndSaidTooLargeAndTheNextCopyIsSaved) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    QProcess& velamo = session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));

    QProcess& owner = startOwner(session, "huge-claim", encoded(noise(200, 100, 3)));
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] {
            owner.waitForReadyRead(50);
            return owner.peek(owner.bytesAvailable()).contains("incr done");
        },
        std::chrono::seconds(30)));
    QByteArray said;
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] {
            velamo.waitForReadyRead(50);
            said += velamo.readAllStandardError();
            return said.contains("too large");
        },
        std::chrono::seconds(30)))
        << said.constData();
    EXPECT_FALSE(said.contains("stopped answering")) << said.constData();
    EXPECT_TRUE(session.desktopFiles().isEmpty());

    const QImage next = numbered(5);
    session.offerClipboard("image/png", encoded(next));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
    expectSavedExactly(session, {next});
}

} // namespace
} // namespace velamo::test

namespace velamo::test {
namespace {

int visibleWindows(E2eSession& session, const QString& pattern) {
    const QByteArray out =
        session.run("xdotool", {"search", "--onlyvisible", "--name", pattern}).out.trimmed();
    return out.isEmpty() ? 0 : int(out.split('\n').size());
}

// Before: 100 failing automatic saves in a row opened 100 error boxes on top of each other.
// Velamo runs as an ordinary user here, so that a read-only desktop binds it also in CI.
TEST(FailingSaves, AddToTheOpenErrorBoxInsteadOfStackingBoxes) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    const QString root = QFileInfo(session.home()).absolutePath();
    for (const QString& folder : {root, session.home(), session.configHome()})
        ASSERT_TRUE(QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadOther | QFileDevice::ExeOther));
    QFile::setPermissions(session.configHome() + "/velamo.ini", QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ReadOther);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(session.desktop(), readOnly));
    QProcess& velamo = ::geteuid() == 0
                           ? session.start("setpriv", {"--reuid=65534", "--regid=65534",
                                                       "--clear-groups", VELAMO_BINARY, "-hd"})
                           : session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));

    for (int i = 0; i < 20; ++i)
        session.offerClipboard("image/png", encoded(numbered(i + 40)));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return visibleWindows(session, "^Velamo$") > 0; }));

    // The sign that every failure has been handled: once the desktop can be written, the
    // next picture is saved. Captures go in order, but some of the 20 may still be on
    // their way then (and saved), so the sign is that picture's own file.
    ASSERT_TRUE(QFile::setPermissions(session.desktop(), readOnly | QFileDevice::WriteOwner |
                                                             QFileDevice::WriteOther));
    const QImage last = numbered(99);
    session.offerClipboard("image/png", encoded(last));
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        const QStringList files = session.desktopFiles();
        return std::any_of(files.begin(), files.end(),
                           [&](const QString& f) { return savedPicture(session, f) == last; });
    }));
    EXPECT_EQ(visibleWindows(session, "^Velamo$"), 1);
}

} // namespace
} // namespace velamo::test
