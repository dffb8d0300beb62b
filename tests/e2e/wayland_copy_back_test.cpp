// Ctrl+C in the editor in a pure Wayland session (headless sway): the picture, or a selection
// dragged with sway's own pointer, served through data control, pasted exactly with
// wl-paste, and never caught as a new copy of Velamo's own.
#include "support/wayland_session.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace velamo::test {
namespace {

// Every pixel tells its place (each value below 256).
QRgb colourAt(int x, int y) {
    return qRgb(2 * x, 3 * y, 100 + (x + y) % 50);
}
QImage coordinatePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

// The client area of the visible window whose title matches, in the layout's pixels.
std::optional<QRect> clientArea(const QJsonObject& node, const QRegularExpression& title) {
    if (node.value("visible").toBool() && node.value("pid").toInt() > 0 &&
        title.match(node.value("name").toString()).hasMatch()) {
        const QJsonObject outer = node.value("rect").toObject();
        const QJsonObject inner = node.value("window_rect").toObject();
        return QRect(outer.value("x").toInt() + inner.value("x").toInt(),
                     outer.value("y").toInt() + inner.value("y").toInt(),
                     inner.value("width").toInt(), inner.value("height").toInt());
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (const std::optional<QRect> found = clientArea(child.toObject(), title))
                return found;
        }
    }
    return std::nullopt;
}

// Ctrl+C for the window with the keyboard, pressed until Velamo's two types are offered.
bool copyWithCtrlC(WaylandSession& session) {
    return DesktopSession::waitUntil(
        [&] {
            session.run("wtype", {"-M", "ctrl", "-k", "c", "-m", "ctrl"});
            const QByteArray offered = session.run("wl-paste", {"--list-types"}).out;
            return offered.contains("image/png") && offered.contains("image/bmp");
        },
        std::chrono::seconds(20));
}
QImage pasted(WaylandSession& session, const char* type) {
    return QImage::fromData(session.run("wl-paste", {"--type", type}).out)
        .convertToFormat(QImage::Format_RGB32);
}

TEST(WaylandCopyBack, PastesExactlyWithWlPasteAndIsNoNewCopy) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    ASSERT_TRUE(session.startWatching({.args = {}}));
    const QImage picture = noise(300, 200, 5).convertToFormat(QImage::Format_RGB32);
    session.copy("image/png", encoded(picture));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));

    // The window has the keyboard once shown.
    ASSERT_TRUE(copyWithCtrlC(session));
    const QByteArray png = session.run("wl-paste", {"--type", "image/png"}).out;
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(pasted(session, "image/bmp"), picture);

    // Nothing happens for our own copy: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
    // The same picture copied again by another program is a copy of the user's.
    session.copy("image/png", png);
    EXPECT_TRUE(DesktopSession::waitUntil([&] { return session.desktopFiles().size() == 2; }));
}

TEST(WaylandCopyBack, SelectionDraggedWithTheCompositorsPointerPastesExactly) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    // A pointer for the seat, which a headless sway lacks; each step waits for its answer.
    // Made before Velamo starts, so that the seat has a pointer when Velamo first asks.
    const QJsonObject layout = session.tree().value("rect").toObject();
    QProcess& pointer =
        session.start(SWAY_POINTER_BINARY, {QString::number(layout.value("width").toInt()),
                                            QString::number(layout.value("height").toInt())});
    const auto step = [&](const QByteArray& line) {
        pointer.write(line + "\n");
        QByteArray answer;
        return DesktopSession::waitUntil([&] {
            pointer.waitForReadyRead(100);
            answer += pointer.readAll();
            return answer.contains("ok\n");
        });
    };
    ASSERT_TRUE(pointer.waitForReadyRead(10000)) << "no virtual pointer";
    ASSERT_EQ(pointer.readLine().trimmed(), "ready");
    session.writeSettings(true, 1);
    QProcess& velamo = session.startVelamo();
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    const QImage picture = coordinatePicture(120, 80);
    session.copy("image/png", encoded(picture));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
    std::optional<QRect> window;
    ASSERT_TRUE(DesktopSession::waitUntil([&] {
        return (window = clientArea(session.tree(), QRegularExpression("^Velamo v.*120 x 80")))
            .has_value();
    }));

    const auto cursorTo = [&](QPoint inWindow) {
        const QPoint at = window->topLeft() + inWindow;
        ASSERT_TRUE(step("move " + QByteArray::number(at.x()) + " " + QByteArray::number(at.y())));
    };
    const auto button = [&](const char* action) { ASSERT_TRUE(step(action)); };
    // The selection tool, then a drag over the picture, which starts beside the tool column
    // inside its panel's border.
    cursorTo({31, 263});
    button("press");
    button("release");
    const QPoint picturePlace(73 + 4, 4);
    cursorTo(picturePlace + QPoint(10, 10));
    button("press");
    cursorTo(picturePlace + QPoint(30, 20));
    cursorTo(picturePlace + QPoint(50, 40));
    button("release");

    ASSERT_TRUE(copyWithCtrlC(session));
    const QImage selection = pasted(session, "image/png");
    ASSERT_FALSE(selection.isNull());
    // Where the selection starts, told by its first pixel's colour.
    const QRgb first = selection.pixel(0, 0);
    const QPoint from(qRed(first) / 2, qGreen(first) / 3);
    EXPECT_EQ(selection, picture.copy(QRect(from, selection.size())));
    EXPECT_NEAR(from.x(), 10, 3);
    EXPECT_NEAR(from.y(), 10, 3);
    EXPECT_NEAR(selection.width(), 40, 3);
    EXPECT_NEAR(selection.height(), 30, 3);
    EXPECT_EQ(pasted(session, "image/bmp"), selection);

    // Nothing happens for our own copy: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
}

} // namespace
} // namespace velamo::test
