// Ctrl+C in the editor in a pure Wayland session (headless sway): the picture served through
// data control, pasted exactly with wl-paste, and never caught as a new copy of Velamo's own.
#include "support/wayland_session.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

TEST(WaylandCopyBack, PastesExactlyWithWlPasteAndIsNoNewCopy) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    ASSERT_TRUE(session.startWatching({.args = {}}));
    const QImage picture = noise(300, 200, 5).convertToFormat(QImage::Format_RGB32);
    session.copy("image/png", encoded(picture));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));

    const auto types = [&] { return session.run("wl-paste", {"--list-types"}).out; };
    // The window has the keyboard once shown; the keys go to it until our types are offered.
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] {
            session.run("wtype", {"-M", "ctrl", "-k", "c", "-m", "ctrl"});
            const QByteArray offered = types();
            return offered.contains("image/png") && offered.contains("image/bmp");
        },
        std::chrono::seconds(20)));
    const QByteArray png = session.run("wl-paste", {"--type", "image/png"}).out;
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), picture);
    const QByteArray bmp = session.run("wl-paste", {"--type", "image/bmp"}).out;
    EXPECT_EQ(QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32), picture);

    // Nothing happens for our own copy: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
    // The same picture copied again by another program is a copy of the user's.
    session.copy("image/png", png);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return session.desktopFiles().size() == 2; }));
}

} // namespace
} // namespace velamo::test
