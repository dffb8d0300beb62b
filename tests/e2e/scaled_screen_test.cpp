// A small screen at a fractional scale: 1366 x 768 at QT_SCALE_FACTOR=1.5, under a window
// manager that frames the window. The design's window is taller than the screen there.
#include "support/e2e_session.h"

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");
const QRect kScreen(0, 0, 1366, 768);
constexpr double kScale = 1.5;

class ScaledScreen : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        session.setVariable(QStringLiteral("QT_SCALE_FACTOR"), QString::number(kScale));
        session.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            return session.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                .out.contains("window id");
        }));
        session.startVelamo();
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(window = session.findWindow(kWindowName)).isEmpty(); }));
    }

    // The window's inner area on the screen, in device pixels.
    QRect clientArea() {
        const QString info = QString::fromUtf8(session.run("xwininfo", {"-id", window}).out);
        auto field = [&](const char* name) {
            const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(name));
            return re.match(info).captured(1).toInt();
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height")};
    }

    // The window with the frame the window manager put round it, once it has one.
    QRect frame() {
        const QByteArray extents = session.run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).out;
        const QRegularExpression re(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(extents));
        if (!m.hasMatch())
            return {};
        return clientArea().adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(),
                                     m.captured(2).toInt(), m.captured(4).toInt());
    }

    QImage screenshot() {
        return QImage::fromData(session.run("import", {"-window", "root", "png:-"}).out)
            .convertToFormat(QImage::Format_RGB32);
    }

    E2eSession session{QStringLiteral("1366x768x24")};
    QString window;
};

// Before: centred on the screen, the window's title bar lay above it (y = -26).
TEST_F(ScaledScreen, WindowAndItsFrameLieOnTheScreen) {
    QRect framed;
    EXPECT_TRUE(E2eSession::waitUntil([&] {
        framed = frame();
        return framed.isValid() && kScreen.contains(framed);
    })) << framed.x()
        << "," << framed.y() << " " << framed.width() << "x" << framed.height();
}

// Each picture pixel covers one or two device pixels; wherever the cursor is, the read-out
// shows the pixel drawn under it. Before: one device column and row in three read the
// neighbouring pixel.
TEST_F(ScaledScreen, ReadOutShowsThePixelDrawnUnderTheCursor) {
    // Red is the column, green the row: every pixel says where it is.
    QImage picture(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, 77));
    session.offerClipboard(QStringLiteral("image/png"), encoded(picture));
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return session.windowName(window).contains(QLatin1String("[ 240 x 160 pix ]")); }));

    // The picture's top-left pixel on the screen.
    QPoint origin(-1, -1);
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        const QImage shot = screenshot();
        for (int y = 0; y < shot.height() && origin.x() < 0; ++y)
            for (int x = 0; x < shot.width() && origin.x() < 0; ++x)
                if (shot.pixel(x, y) == qRgb(0, 0, 77))
                    origin = {x, y};
        return origin.x() >= 0;
    }));
    // The colour swatch of the read-out, 21 x 20 at (3, 381) in the tool column.
    const QRect client = clientArea();
    const QPoint swatch = client.topLeft() + QPoint(int(13 * kScale), int(391 * kScale));

    auto swatchAfterMoveTo = [&](const QPoint& at, QRgb differentFrom, QImage& shot) {
        session.run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        return E2eSession::waitUntil(
            [&] {
                shot = screenshot();
                return shot.pixel(swatch) != differentFrom;
            },
            std::chrono::seconds(3));
    };
    // A place of another colour to come from, so that a read-out not yet updated is seen.
    const QPoint away = origin + QPoint(int(200 * kScale), int(150 * kScale));
    for (int d = 0; d < 12; ++d) {
        SCOPED_TRACE(d);
        QImage shot;
        ASSERT_TRUE(swatchAfterMoveTo(away, qRgb(0, 0, 0), shot));
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            shot = screenshot();
            return shot.pixel(swatch) == shot.pixel(away);
        }));
        const QRgb awayColour = shot.pixel(away);
        const QPoint at = origin + QPoint(d, d);
        // One move, one read-out: the first change is the one to check.
        ASSERT_TRUE(swatchAfterMoveTo(at, awayColour, shot));
        const QRgb drawn = shot.pixel(at);
        const QRgb shown = shot.pixel(swatch);
        EXPECT_EQ(qRed(shown), qRed(drawn)) << "column";
        EXPECT_EQ(qGreen(shown), qGreen(drawn)) << "row";
    }
}

} // namespace
} // namespace velamo::test
