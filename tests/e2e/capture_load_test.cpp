// Velamo under heavy pictures: the window answers Ctrl+F12 while a very large picture is
// decoded and saved beside it, and memory stays within a few pictures during a burst and
// goes back afterwards, keeping no clipboard bytes once a capture is done.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

namespace velamo::test {
namespace {

// A screenshot-like picture that does not compress to nothing: noise in flat bands.
QImage screenshot(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x / 64 + y / 64) % 5 ? 0xff000000u | (seed * 2654435761u >> 8)
                                            : 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// The files' different contents, once every file expected is there: nothing more is to
// come, and a file more would be there after two seconds.
int differentFilesOnceSettled(E2eSession& session) {
    QThread::msleep(2000);
    QSet<QByteArray> contents;
    for (const QString& name : session.desktopFiles()) {
        QFile f(session.desktop() + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            contents.insert(f.readAll());
    }
    return int(contents.size());
}

} // namespace

// Every holding is one capture, also when holdings come faster than captures: they wait
// as their bytes. (The benchmarks hold the full rates: 4K shots held 150 ms, pictures
// back to back.)
TEST(CatchRate, EveryPictureOfABurstIsSavedOnce) {
    struct Case {
        const char* name;
        int width, height, pictures, heldMs;
    } cases[] = {
        {"4K screenshots", 3840, 2160, 5, 400},
        {"small pictures", 320, 240, 20, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        // BMP: equal pictures would give equal files.
        ASSERT_TRUE(session.startWatching());
        std::vector<QByteArray> pngs;
        for (int i = 0; i < c.pictures; ++i)
            pngs.push_back(encoded(screenshot(c.width, c.height, quint32(i + 1))));
        for (const QByteArray& png : pngs) {
            session.offerClipboard("image/png", png);
            QThread::msleep(c.heldMs); // the burst's pace, faster than its captures
        }
        ASSERT_TRUE(
            E2eSession::waitUntil([&] { return int(session.desktopFiles().size()) >= c.pictures; },
                                  std::chrono::seconds(120)));
        EXPECT_EQ(differentFilesOnceSettled(session), c.pictures);
        EXPECT_EQ(int(session.desktopFiles().size()), c.pictures);
    }
}

// Before: the window answered Ctrl+F12 only after 4.7 to 6 s, decoding and saving on its
// own thread.
TEST(LargePicture, TheWindowAnswersCtrlF12WhileItIsDecodedAndSaved) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching({.autoSaveType = 0}));

    QByteArray png;
    {
        QImage grey(16384, 8192, QImage::Format_Grayscale8);
        grey.fill(128);
        png = encoded(grey);
    }
    session.offerClipboard("image/png", png);
    QElapsedTimer shown;
    shown.start();
    XDriver(session).keys({"ctrl+F12"});
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow("^Velamo v").isEmpty(); },
                                      std::chrono::seconds(30)));
    const qint64 ms = shown.elapsed();
    const bool savedYet = !session.desktopFiles().isEmpty();
    std::printf("[ LargePicture ] window shown %lld ms after Ctrl+F12 (saved by then: %s)\n", ms,
                savedYet ? "yes" : "no");
    RecordProperty("ctrl_f12_ms", int(ms));
    // Within a second on a quiet machine; the margin keeps a loaded CI green.
    EXPECT_LT(ms, 3000);

    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; },
                                      std::chrono::seconds(90)));
    QImageReader saved(session.desktop() + "/" + session.desktopFiles().first());
    EXPECT_EQ(saved.size(), QSize(16384, 8192));
}

// Before: the clipboard's bytes stayed after every capture (13 MB per 4K PNG, 200 MB for a
// large BMP), also once their owner had gone.
TEST(Memory, ABurstStaysWithinAFewPicturesAndGoesBack) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* watching = session.startWatching({.autoSaveType = 0});
    ASSERT_TRUE(watching);
    QProcess& velamo = *watching;
    const qint64 pid = velamo.processId();
    const double idle = E2eSession::memoryMb(pid, "VmRSS:");
    constexpr int kWidth = 3840, kHeight = 2160, kPictures = 6;
    const double picture = kWidth * kHeight * 4 / 1048576.0;

    std::vector<QByteArray> pngs;
    for (int i = 0; i < kPictures; ++i)
        pngs.push_back(encoded(screenshot(kWidth, kHeight, quint32(i + 1))));
    for (const QByteArray& png : pngs) {
        session.offerClipboard("image/png", png);
        QThread::msleep(150); // the burst's pace, faster than its captures
    }
    ASSERT_TRUE(E2eSession::waitUntil([&] { return int(session.desktopFiles().size()) >= 1; },
                                      std::chrono::seconds(60)));
    // Done once no new file came for two seconds: how many of the burst are caught
    // depends on the machine, so no file names the end.
    int count = -1;
    while (count != int(session.desktopFiles().size())) {
        count = int(session.desktopFiles().size());
        QThread::msleep(2000);
    }
    // The clipboard emptied: once Velamo has dealt with that, it holds no picture.
    const int done = DesktopSession::clipboardLogLines(velamo, "done");
    session.run("xclip", {"-selection", "clipboard", "-i", "/dev/null"});
    ASSERT_TRUE(DesktopSession::waitForLogLine(velamo, "done", done));
    const double peak = E2eSession::memoryMb(pid, "VmHWM:") - idle;
    const double after = E2eSession::memoryMb(pid, "VmRSS:") - idle;
    std::printf("[ Memory ] idle %.0f MB, picture %.1f MB: %d saved of %d, peak +%.0f MB "
                "(%.2f pictures), after +%.0f MB (%.2f pictures)\n",
                idle, picture, count, kPictures, peak, peak / picture, after, after / picture);
    RecordProperty("peak_pictures_x100", int(peak / picture * 100));
    RecordProperty("after_pictures_x100", int(after / picture * 100));
    EXPECT_GE(count, 1);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Targets: peak 4 pictures, 1.15 after. Generous margins for the allocator and a
    // loaded machine. Under the address sanitizer freed memory is held back on purpose, and
    // the thread sanitizer keeps shadow memory for what was touched, so only the plain
    // build measures it.
    EXPECT_LT(peak, 6 * picture);
    EXPECT_LT(after, 2 * picture);
#endif
}

} // namespace velamo::test
