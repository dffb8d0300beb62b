#include "editor/image_control.h"
#include "raster/bitmap.h"
#include "support/fixtures.h"

#include <QImage>
#include <QPixmap>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velamo::test {
namespace {

Colour colourAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}

// What the control shows at 1:1 from its top-left corner, on a grey background.
QImage shownImage(ImageControl& control) {
    // The grab is taken from a parent, so parts the control leaves unpainted show the parent's
    // grey.
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette grey = host.palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    host.setPalette(grey);
    control.setParent(&host);
    host.resize(control.size());
    const QImage image = host.grab().toImage();
    // A widget deletes its children when it is destroyed, and the control belongs to the caller,
    // so it is detached before host goes out of scope.
    control.setParent(nullptr);
    return image;
}

TEST(ImageControl, ShowsEveryFormatOneToOneFromTheTopLeft) {
    const Bitmap f = makeF();
    for (const PixelFormat format :
         {PixelFormat::Device, PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16,
          PixelFormat::Bits15, PixelFormat::Bits8, PixelFormat::Bits4, PixelFormat::Bits1}) {
        SCOPED_TRACE(formatCode(format));
        Bitmap picture = f;
        if (format == PixelFormat::Bits1)
            picture = makeF(kWhite, kBlack);
        picture.setPixelFormat(format);
        Picture shownPicture;
        ImageControl control(shownPicture);
        control.resize(kFWidth + 3, kFHeight + 2);
        control.picture().assign(picture);

        const QImage shown = shownImage(control);
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x)
                ASSERT_EQ(colourAt(shown, x, y), picture.pixel(x, y)) << x << "," << y;
        // Beyond the picture the control shows what lies beneath it.
        EXPECT_EQ(colourAt(shown, kFWidth + 1, 1), rgb(0x80, 0x80, 0x80));
        EXPECT_EQ(colourAt(shown, 1, kFHeight + 1), rgb(0x80, 0x80, 0x80));
    }
}

TEST(ImageControl, ShowsChangesTheBitmapSignals) {
    Picture picture;
    ImageControl control(picture);
    control.resize(kFWidth, kFHeight);
    control.picture().assign(makeF());
    Bitmap& bitmap = control.picture().bitmap();
    bitmap.setPixel(5, 4, kGreen);
    bitmap.changed();
    EXPECT_EQ(colourAt(shownImage(control), 5, 4), kGreen);
}

// One record type for the five signals. Fields a signal does not carry stay 0, so {"click"} equals
// a recorded click in full.
struct Event {
    std::string kind;
    int button = 0;
    int x = 0;
    int y = 0;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Event's namespace.
void PrintTo(const Event& e, std::ostream* os) {
    *os << e.kind << "(" << e.button << ", " << e.x << ", " << e.y << ")";
}

class ImageControlMouse : public testing::Test {
  protected:
    void SetUp() override {
        control.resize(40, 30);
        control.show();
        QObject::connect(&control, &ImageControl::mouseDown,
                         [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                             events.push_back({"down", int(b), x, y});
                         });
        QObject::connect(&control, &ImageControl::mouseMove,
                         [this](Qt::KeyboardModifiers, int x, int y) {
                             events.push_back({"move", 0, x, y});
                         });
        QObject::connect(&control, &ImageControl::mouseUp,
                         [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                             events.push_back({"up", int(b), x, y});
                         });
        QObject::connect(&control, &ImageControl::clicked, [this] { events.push_back({"click"}); });
        QObject::connect(&control, &ImageControl::doubleClicked,
                         [this] { events.push_back({"dblclick"}); });
    }

    Picture picture;
    ImageControl control{picture};
    std::vector<Event> events;
};

constexpr int kLeft = int(Qt::LeftButton);
constexpr int kRight = int(Qt::RightButton);

TEST_F(ImageControlMouse, CrosshairCursorAndMovesWithoutAButton) {
    EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(&control, QPoint(7, 3));
    // back() on an empty vector is undefined, hence the fatal check first.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (Event{"move", 0, 7, 3}));
}

TEST_F(ImageControlMouse, LeftClickReportsClickBeforeTheRelease) {
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(3, 2));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(4, 2));
    // Press and release are a pixel apart, but both lie inside the control, so it still counts as
    // a click.
    const std::vector<Event> expected = {{"down", kLeft, 3, 2}, {"click"}, {"up", kLeft, 4, 2}};
    EXPECT_EQ(events, expected);
}

TEST_F(ImageControlMouse, ReleaseOutsideIsNoClickAndGivesOutsideCoordinates) {
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(3, 2));
    // (-5, 35) lies left of and below the 40 x 30 control and is reported as it is, not clamped to
    // the edge.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(-5, 35));
    const std::vector<Event> expected = {{"down", kLeft, 3, 2}, {"up", kLeft, -5, 35}};
    EXPECT_EQ(events, expected);
}

TEST_F(ImageControlMouse, RightButtonIsNoClick) {
    QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(6, 6));
    const std::vector<Event> expected = {{"down", kRight, 6, 6}, {"up", kRight, 6, 6}};
    EXPECT_EQ(events, expected);
}

TEST_F(ImageControlMouse, OnlyTheLeftButtonHoldsTheMouseOutsideTheControl) {
    QTest::mousePress(&control, Qt::RightButton, {}, QPoint(6, 6));
    QTest::mouseMove(&control, QPoint(-5, 35)); // outside: not heard
    QTest::mouseMove(&control, QPoint(8, 6));
    QTest::mouseRelease(&control, Qt::RightButton, {}, QPoint(50, 6));
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(3, 2));
    QTest::mouseMove(&control, QPoint(-5, 35));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(-5, 35));
    // After the right press, the move to (-5, 35) and the release at x = 50 go unheard; after the
    // left press, the move and the release at (-5, 35) both arrive.
    const std::vector<Event> expected = {{"down", kRight, 6, 6},
                                         {"move", 0, 8, 6},
                                         {"down", kLeft, 3, 2},
                                         {"move", 0, -5, 35},
                                         {"up", kLeft, -5, 35}};
    EXPECT_EQ(events, expected);
}

TEST_F(ImageControlMouse, DoubleClickComesBeforeTheSecondPressAndNoSecondClick) {
    // The toolkit's sequence: press, release, double-click press, release.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(9, 8));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(9, 8));
    QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(9, 8));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(9, 8));
    // The second press arrives as a double-click event and yields two records, dblclick and down;
    // its release yields up alone.
    const std::vector<Event> expected = {{"down", kLeft, 9, 8}, {"click"},
                                         {"up", kLeft, 9, 8},   {"dblclick"},
                                         {"down", kLeft, 9, 8}, {"up", kLeft, 9, 8}};
    EXPECT_EQ(events, expected);
}

} // namespace
} // namespace velamo::test
