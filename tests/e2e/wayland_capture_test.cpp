// Velamo in a pure Wayland session (headless sway, no X display): pictures copied with
// wl-copy are saved as they come, pixel for pixel, whatever the clipboard's other owners
// do meanwhile.
#include "support/e2e_session.h"
#include "support/wayland_session.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

// Flat quadrants of four colours, wider than high: shows flips, swapped channels and
// transposition. The seed shifts the colours so that each picture is told apart.
QImage quadrants(int seed, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y,
                           !bottom ? (right ? qRgb(20, 200, seed) : qRgb(230, seed, 20))
                                   : (right ? qRgb(250, 240, 60) : qRgb(seed, 60, 220)));
        }
    return image;
}

class WaylandCapture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session_.ok()) << session_.failure().toStdString();
        // Auto-save as BMP: every capture leaves a file that keeps its pixels exactly.
        session_.writeFile("home/.config/velamo.ini",
                           "[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=1\n");
    }

    // The pictures saved since the last call.
    QStringList newFiles() {
        QStringList fresh;
        for (const QString& name : QDir(session_.desktop()).entryList(QDir::Files)) {
            if (!seen_.contains(name) && !name.startsWith('.'))
                fresh << name;
        }
        for (const QString& name : fresh)
            seen_.insert(name);
        return fresh;
    }

    // Waits for the next saved picture and checks that it is this one, pixel for pixel.
    void expectSaved(const QImage& picture, const char* what) {
        SCOPED_TRACE(what);
        QStringList fresh;
        ASSERT_TRUE(E2eSession::waitUntil(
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

    // Starts a hidden copy with a picture on the clipboard already: the capture at start
    // saves it, and from then on it watches.
    void startWatching() {
        const QImage first = quadrants(1);
        session_.copy("image/png", encoded(first));
        session_.startVelamo({"-hd"});
        expectSaved(first, "the picture there at start");
    }

    WaylandSession session_;
    QSet<QString> seen_;
};

TEST_F(WaylandCapture, SavesEveryCopiedPictureOnceAndIgnoresText) {
    startWatching();

    const QImage second = quadrants(90, 37, 53);
    session_.copy("image/png", encoded(second));
    expectSaved(second, "a new picture");

    // The same picture copied again is a new copy of the user's.
    session_.copy("image/png", encoded(second));
    expectSaved(second, "the same picture copied again");

    session_.copy("image/bmp", encoded(quadrants(150), "bmp"));
    expectSaved(quadrants(150), "a BMP");

    session_.copy("text/plain", "not a picture");
    const QImage last = quadrants(200);
    session_.copy("image/png", encoded(last));
    expectSaved(last, "the picture after text (the text saved nothing)");
}

TEST_F(WaylandCapture, StalledAndDyingSourcesCostOnlyTheirOwnPicture) {
    startWatching();
    const QString half = session_.writeFile("broken.png", encoded(quadrants(33, 400, 300)));

    struct Case {
        const char* mode;
        int seed;
    };
    for (const Case& c : {Case{"stall", 120}, Case{"die", 180}}) {
        SCOPED_TRACE(c.mode);
        QProcess& bad = session_.start(WL_SOURCE_BINARY, {c.mode, "image/png", half});
        ASSERT_TRUE(bad.waitForReadyRead(10000)) << "the bad source did not take the clipboard";
        // The next picture comes while the bad source holds its transfer (or has died in it).
        QThread::msleep(500);
        const QImage next = quadrants(c.seed);
        session_.copy("image/png", encoded(next));
        expectSaved(next, "the picture after the bad source");
    }
}

} // namespace
} // namespace velamo::test
