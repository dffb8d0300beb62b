// Fractional scales under a window manager that frames the window: a small screen (1366 x
// 768 at QT_SCALE_FACTOR=1.5), where the design's window is taller than the screen, and the
// picture pixels under the cursor at 1.25, 1.5 and 1.75.
#include "support/e2e_session.h"

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");
const QRect kScreen(0, 0, 1366, 768);

// Velamo at a scale under openbox, showing a picture whose every pixel says where it is.
class ScaledSession {
  public:
    ScaledSession(double scale, const QString& screen) : scale(scale), session(screen) {}

    void start() {
        ASSERT_TRUE(session.ok());
        session.setVariable(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        session.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            return session.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                .out.contains("window id");
        }));
        ASSERT_TRUE(session.startWatching({.autoSave = false, .autoSaveType = 0, .args = {}}));
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(window = session.findWindow(kWindowName)).isEmpty(); }));
    }

    // The toolkit keeps a window's place in whole logical pixels and measures the cursor
    // from there, so that in a window standing between two logical pixels every position
    // is read up to a device pixel off, before Velamo sees it. Placed on device pixel 105,
    // a whole logical one at 1.25, 1.5 and 1.75.
    void placeOnAWholeLogicalPixel() {
        const QPoint wanted(105, 105);
        QPoint asked = wanted;
        for (int attempt = 0; attempt < 5 && clientArea().topLeft() != wanted; ++attempt) {
            const QPoint before = clientArea().topLeft();
            session.run("xdotool", {"windowmove", window, QString::number(asked.x()),
                                    QString::number(asked.y())});
            E2eSession::waitUntil([&] { return clientArea().topLeft() != before; },
                                  std::chrono::seconds(3));
            asked += wanted - clientArea().topLeft();
        }
        ASSERT_EQ(clientArea().topLeft(), wanted);
    }

    // Red is the column, green the row.
    static QRgb colourAt(int x, int y) { return qRgb(x, y, 77); }
    static QPoint placeOf(QRgb colour) { return {qRed(colour), qGreen(colour)}; }

    // Shows the 240 x 160 picture; its top-left pixel on the screen, in device pixels.
    void showPicture() {
        QImage picture(240, 160, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, colourAt(x, y));
        session.offerClipboard(QStringLiteral("image/png"), encoded(picture));
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            return session.windowName(window).contains(QLatin1String("[ 240 x 160 pix ]"));
        }));
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            const QImage shot = screenshot();
            for (int y = 0; y < shot.height() && origin.x() < 0; ++y)
                for (int x = 0; x < shot.width() && origin.x() < 0; ++x)
                    if (shot.pixel(x, y) == colourAt(0, 0))
                        origin = {x, y};
            return origin.x() >= 0;
        }));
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

    // A point of the tool column, given in the window's logical pixels.
    QPoint inWindow(QPoint logical) {
        return clientArea().topLeft() + QPoint(int(logical.x() * scale), int(logical.y() * scale));
    }
    // The X server hands the program each step in order: only the end result is waited for.
    void xdo(const QStringList& args) { session.run("xdotool", args); }
    void moveTo(QPoint p) { xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    void click(QPoint logical) {
        moveTo(inWindow(logical));
        xdo({"click", "1"});
    }

    const double scale;
    E2eSession session;
    QString window;
    QPoint origin{-1, -1};
};

class ScaledScreen : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(s.start()); }
    ScaledSession s{1.5, QStringLiteral("1366x768x24")};
};

// 1.25, 1.5 and 1.75: a picture pixel covers one or two device pixels, in a pattern that
// repeats every 5, 3 and 7 device pixels.
class ScaledScreenAt : public testing::TestWithParam<double> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(s.start());
        ASSERT_NO_FATAL_FAILURE(s.placeOnAWholeLogicalPixel());
        ASSERT_NO_FATAL_FAILURE(s.showPicture());
    }
    ScaledSession s{GetParam(), QStringLiteral("1920x1080x24")};
};

// The tool column's buttons, by their centres in the window.
const QPoint kPen(15, 110);
const QPoint kSelect(31, 263);
const QPoint kCrop(31, 292);

// Before: centred on the screen, the window's title bar lay above it (y = -26).
TEST_F(ScaledScreen, WindowAndItsFrameLieOnTheScreen) {
    QRect framed;
    EXPECT_TRUE(E2eSession::waitUntil([&] {
        framed = s.frame();
        return framed.isValid() && kScreen.contains(framed);
    })) << framed.x()
        << "," << framed.y() << " " << framed.width() << "x" << framed.height();
}

// Wherever the cursor is, the read-out shows the pixel drawn under it. Before: at 1.5 on
// Qt 6.8, which places the picture on a whole device pixel, one device column and row in
// three read the neighbouring pixel.
TEST_P(ScaledScreenAt, ReadOutShowsThePixelDrawnUnderTheCursor) {
    // The colour swatch of the read-out, 21 x 20 at (3, 381) in the tool column.
    const QPoint swatch = s.inWindow({13, 391});

    auto swatchAfterMoveTo = [&](const QPoint& at, QRgb differentFrom, QImage& shot) {
        s.session.run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        return E2eSession::waitUntil(
            [&] {
                shot = s.screenshot();
                return shot.pixel(swatch) != differentFrom;
            },
            std::chrono::seconds(3));
    };
    // A place of another colour to come from, so that a read-out not yet updated is seen.
    const QPoint away = s.origin + QPoint(int(200 * s.scale), int(150 * s.scale));
    for (int d = 0; d < 14; ++d) {
        SCOPED_TRACE(d);
        QImage shot;
        ASSERT_TRUE(swatchAfterMoveTo(away, qRgb(0, 0, 0), shot));
        ASSERT_TRUE(E2eSession::waitUntil([&] {
            shot = s.screenshot();
            return shot.pixel(swatch) == shot.pixel(away);
        }));
        const QRgb awayColour = shot.pixel(away);
        const QPoint at = s.origin + QPoint(d, d);
        ASSERT_TRUE(swatchAfterMoveTo(at, awayColour, shot));
        // Read once the read-out has settled: two screenshots in a row agree.
        E2eSession::waitUntil([&] {
            const QImage again = s.screenshot();
            const bool settled = again.pixel(swatch) == shot.pixel(swatch);
            shot = again;
            return settled;
        });
        const QRgb drawn = shot.pixel(at);
        const QRgb shown = shot.pixel(swatch);
        EXPECT_EQ(qRed(shown), qRed(drawn)) << "column";
        EXPECT_EQ(qGreen(shown), qGreen(drawn)) << "row";
    }
}

// A stroke begins in the pixel under the cursor, in every device column and row of the
// pattern: each stroke goes a few device pixels down from a place 11 further on.
TEST_P(ScaledScreenAt, PenStrokeBeginsInThePixelUnderTheCursor) {
    s.click(kPen);
    QList<QPoint> starts;
    for (int k = 0; k < 7; ++k)
        starts << s.origin + QPoint(10 + 11 * k, 10 + 11 * k);
    for (const QPoint& at : starts) {
        s.moveTo(at);
        s.xdo({"mousedown", "1"});
        s.moveTo(at + QPoint(0, 8));
        s.xdo({"mouseup", "1"});
    }
    s.moveTo(s.origin + QPoint(int(200 * s.scale), int(150 * s.scale)));
    QImage shot;
    EXPECT_TRUE(E2eSession::waitUntil([&] {
        shot = s.screenshot();
        return shot.pixel(starts.last()) == qRgb(0, 0, 0);
    }));
    for (const QPoint& at : starts)
        EXPECT_EQ(shot.pixel(at), qRgb(0, 0, 0)) << at.x() - s.origin.x();
}

// The crop keeps what the selection dragged on the screen covers: from the pixel under the
// press, as wide as at a scale of 1 (the pixel under the release, and the one before it, not
// kept). The press and the release lie where the scale's pattern splits a picture pixel.
TEST_P(ScaledScreenAt, SelectionCropsFromThePixelUnderThePress) {
    const QPoint press = s.origin + QPoint(19, 17);
    const QPoint release = s.origin + QPoint(93, 62);
    const QImage before = s.screenshot();
    const QPoint first = ScaledSession::placeOf(before.pixel(press));
    const QPoint last = ScaledSession::placeOf(before.pixel(release)) - QPoint(2, 2);

    s.click(kSelect);
    s.moveTo(press);
    s.xdo({"mousedown", "1"});
    s.moveTo(press + QPoint(20, 20));
    s.moveTo(release);
    s.xdo({"mouseup", "1"});
    s.click(kCrop);
    QImage shot;
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        shot = s.screenshot();
        return ScaledSession::placeOf(shot.pixel(s.origin)) != QPoint(0, 0);
    }));
    EXPECT_EQ(ScaledSession::placeOf(shot.pixel(s.origin)), first);
    // The crop's last column and row, where the picture ends on the screen.
    int right = s.origin.x();
    while (qBlue(shot.pixel(right + 1, s.origin.y())) == 77)
        ++right;
    int bottom = s.origin.y();
    while (qBlue(shot.pixel(s.origin.x(), bottom + 1)) == 77)
        ++bottom;
    EXPECT_EQ(qRed(shot.pixel(right, s.origin.y())), last.x());
    EXPECT_EQ(qGreen(shot.pixel(s.origin.x(), bottom)), last.y());
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledScreenAt, testing::Values(1.25, 1.5, 1.75),
                         [](const testing::TestParamInfo<double>& info) {
                             return "x" + std::to_string(int(info.param * 100));
                         });

} // namespace
} // namespace velamo::test
