// A picture saved while the window is hidden is not held whole in memory, and Ctrl+F12
// shows it exactly, with its caption.
#include "support/e2e_session.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");
constexpr int kWidth = 2400;
constexpr int kHeight = 1800;

// Blocks of 5 x 3 pixels, each a colour of its own, so that the screen tells where each
// pixel came from, while the picture codes small as screen pictures do.
QRgb colourAt(int x, int y) {
    return qRgb((x / 5) % 256, (y / 3) % 256, (x / 5 + y / 3) / 256 * 40 + 15);
}

QImage blocks() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

QImage screen(E2eSession& session) {
    const E2eSession::Result shot = session.run("import", {"-window", "root", "png:-"}, 20000);
    return QImage::fromData(shot.out, "PNG").convertToFormat(QImage::Format_RGB32);
}

// Where the picture's top-left corner is on the screen: the first pixel whose right and
// lower neighbours are those of the picture's corner.
std::optional<QPoint> pictureCorner(const QImage& s) {
    for (int y = 0; y + 3 < s.height(); ++y)
        for (int x = 0; x + 5 < s.width(); ++x)
            if (s.pixel(x, y) == colourAt(0, 0) && s.pixel(x + 5, y) == colourAt(5, 0) &&
                s.pixel(x, y + 3) == colourAt(0, 3) &&
                (x == 0 || s.pixel(x - 1, y) != colourAt(0, 0)))
                return QPoint(x, y);
    return std::nullopt;
}

TEST(HiddenPicture, SavedWhileHiddenIsNotHeldAndCtrlF12ShowsItExactly) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    QProcess& velamo = session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    const qint64 pid = velamo.processId();
    // A first capture loads the decoder's and writer's code: the idle size is taken after it.
    session.offerClipboard("image/png", encoded(quadrants(), "png"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
    QThread::msleep(500); // nothing to wait for: the capture's memory settles
    const double idle = E2eSession::memoryMb(pid, "VmRSS:");

    const QImage picture = blocks();
    session.offerClipboard("image/png", encoded(picture, "png"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 2; },
                                      std::chrono::seconds(60)));
    // Its pixels were held whole before: 16.5 MB.
    const double pictureMb = kWidth * kHeight * 4 / 1048576.0;
    double above = 0;
    const bool small = E2eSession::waitUntil([&] {
        above = E2eSession::memoryMb(pid, "VmRSS:") - idle;
        return above < 0.3 * pictureMb;
    });
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizers hold freed memory back on purpose; only the plain build measures it.
    EXPECT_TRUE(small) << above << " MB above idle, a picture is " << pictureMb << " MB";
#else
    (void)small;
#endif
    EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());

    session.run("xdotool", {"key", "ctrl+F12"});
    QString id;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow(kWindowName)).isEmpty(); }));
    EXPECT_EQ(session.windowName(id), "Velamo v.1.1 -   [ 2400 x 1800 pix ]");
    QImage s;
    std::optional<QPoint> corner;
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        s = screen(session);
        return (corner = pictureCorner(s)).has_value();
    }));
    // The view is a rectangle from the corner: as wide as its top row shows the picture, as
    // high as its left column does. Every pixel in it is the picture's.
    const auto run = [&](int dx, int dy) {
        int n = 0;
        while (corner->x() + n * dx < s.width() && corner->y() + n * dy < s.height() &&
               n < (dx ? kWidth : kHeight) &&
               s.pixel(corner->x() + n * dx, corner->y() + n * dy) == colourAt(n * dx, n * dy))
            ++n;
        return n;
    };
    const int viewWidth = run(1, 0), viewHeight = run(0, 1);
    EXPECT_GT(viewWidth, 200);
    EXPECT_GT(viewHeight, 200);
    for (int y = 0; y < viewHeight; ++y)
        for (int x = 0; x < viewWidth; ++x)
            ASSERT_EQ(s.pixel(corner->x() + x, corner->y() + y), colourAt(x, y)) << x << "," << y;
    std::printf("[ HiddenPicture ] %.1f MB above idle after the capture; %d x %d shown\n", above,
                viewWidth, viewHeight);
}

} // namespace
} // namespace velamo::test
