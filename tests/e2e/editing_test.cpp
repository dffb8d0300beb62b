// Touching up a captured picture on the real program: a selection cropped with the crop
// button, a trim at a guide line, a pen stroke and the caption in centimetres, driven with
// xdotool and read back from the screen.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");
constexpr int kWidth = 120;
constexpr int kHeight = 90;

// Every pixel tells its place.
QRgb colourAt(int x, int y) {
    return coordinateColour(x, y);
}
QByteArray coordinatePng() {
    return encoded(coordinatePicture(kWidth, kHeight));
}

// The tool column's buttons, by their centres in the window.
const QPoint kPen(15, 110);
const QPoint kRightTrim(41, 208);
const QPoint kSelect(31, 263);
const QPoint kCrop(31, 292);
const QPoint kUnits(11, 431);

// The program runs in a Turkish locale: a comma before the decimals.
struct TurkishLocale {
    QByteArray before = qgetenv("LC_ALL");
    TurkishLocale() { qputenv("LC_ALL", "tr_TR.UTF-8"); }
    void restore() const {
        if (before.isEmpty())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", before);
    }
};

class Editing : public testing::Test {
  protected:
    void SetUp() override {
        locale.restore(); // the session has taken its copy of the environment
        ASSERT_TRUE(velamo =
                        session.startWatching({.autoSave = false, .autoSaveType = 0, .args = {}}));
        id = x.waitForWindow(kWindowName);
        ASSERT_FALSE(id.isEmpty());
        session.offerClipboard("image/png", coordinatePng());
        ASSERT_TRUE(x.waitForTitleEnding(id, "[ 120 x 90 pix ]"));
        std::optional<QPoint> found;
        ASSERT_TRUE(E2eSession::waitUntil([&] { return (found = findPicture()).has_value(); }));
        origin = *found;
    }

    QImage screen() {
        const E2eSession::Result shot = session.run("import", {"-window", "root", "png:-"}, 20000);
        return QImage::fromData(shot.out, "PNG").convertToFormat(QImage::Format_RGB32);
    }
    // The picture's top-left corner on the screen.
    std::optional<QPoint> findPicture() { return test::findPicture(screen(), colourAt); }

    // The X server hands the program each step in order: only the end result is waited for.
    void xdo(const QStringList& args) { x.run(args); }
    void moveTo(QPoint p) { xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    void click(QPoint button) { x.click(id, button); }
    // The screen once it shows what the steps lead to (or as it is when it never does).
    QImage screenOnce(const std::function<bool(const QImage&)>& done) {
        QImage s;
        EXPECT_TRUE(E2eSession::waitUntil([&] { return done(s = screen()); }, XDriver::kLimit));
        return s;
    }
    QPoint onPicture(int x, int y) const { return origin + QPoint(x, y); }

    // The picture's pixels as shown, where the window shows w x h of them from its corner.
    bool showsPicture(const QImage& s, int w, int h, QPoint from) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (s.pixel(origin.x() + x, origin.y() + y) != colourAt(from.x() + x, from.y() + y))
                    return false;
        return true;
    }

    TurkishLocale locale;
    E2eSession session;
    XDriver x{session};
    QProcess* velamo = nullptr;
    QString id;
    QPoint origin;
};

TEST_F(Editing, SelectionDragThenCropButtonLeavesTheSelection) {
    click(kSelect);
    moveTo(onPicture(10, 10));
    xdo({"mousedown", "1"});
    moveTo(onPicture(15, 20));
    moveTo(onPicture(20, 30));
    xdo({"mouseup", "1"});
    click(kCrop);
    const QImage s = screenOnce([&](const QImage& s) { return showsPicture(s, 9, 19, {10, 10}); });
    EXPECT_NE(s.pixel(origin.x() + 9, origin.y()), colourAt(19, 10));
    EXPECT_NE(s.pixel(origin.x(), origin.y() + 19), colourAt(10, 29));
}

TEST_F(Editing, RightTrimAtTheGuideLineKeepsItsColumn) {
    click(kRightTrim);
    moveTo(onPicture(31, 40));
    moveTo(onPicture(30, 40)); // the guide line now lies under the cursor
    xdo({"click", "1"});
    const QImage s = screenOnce([&](const QImage& s) {
        return s.pixel(origin.x() + 31, origin.y() + 5) != colourAt(31, 5);
    });
    EXPECT_TRUE(showsPicture(s, 31, kHeight, {0, 0}));
}

TEST_F(Editing, PenStrokeDrawsOnThePicture) {
    click(kPen);
    moveTo(onPicture(5, 8));
    xdo({"mousedown", "1"});
    moveTo(onPicture(40, 8));
    moveTo(onPicture(40, 30));
    xdo({"mouseup", "1"});
    moveTo(QPoint(600, 600));
    const QImage s = screenOnce([&](const QImage& s) {
        return s.pixel(onPicture(20, 8)) == qRgb(0, 0, 0) &&
               s.pixel(onPicture(40, 20)) == qRgb(0, 0, 0);
    });
    EXPECT_EQ(s.pixel(onPicture(20, 9)), colourAt(20, 9));
    EXPECT_EQ(s.pixel(onPicture(3, 8)), colourAt(3, 8));
}

TEST_F(Editing, CaptionAfterChoosingCentimetres) {
    ASSERT_TRUE(x.openMenu(velamo->processId(), id, kUnits));
    ASSERT_TRUE(x.chooseInMenu(velamo->processId(), {"Down", "Down", "Down", "Return"}));
    // 120 px = 4.2333 cm; 90 px = 3.175 cm, a half rounded up.
    EXPECT_TRUE(E2eSession::waitUntil(
        [&] {
            return session.windowName(id) == QStringLiteral("Velamo v.1.1 -   [ 4,23 x 3,18 cm ]");
        },
        std::chrono::seconds(3)))
        << qPrintable(session.windowName(id));
}

} // namespace
} // namespace velamo::test
