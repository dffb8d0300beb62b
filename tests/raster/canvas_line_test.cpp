// Pen lines: thin lines without their end pixel, wide round pens, clipping, formats.
#include "raster/canvas.h"
#include "raster/palettes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velamo {
namespace {

using namespace velamo::test;

// The bitmap as rows of '#' (ink) and '.' (anything else).
std::vector<std::string> inkRows(const Bitmap& bitmap, Colour ink) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width(); ++x)
            row += bitmap.pixel(x, y) == ink ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

Bitmap whiteBitmap(int w, int h, PixelFormat format = PixelFormat::Device) {
    Bitmap bitmap(w, h);
    bitmap.setPixelFormat(format);
    return bitmap;
}

struct Stroke {
    int width;
    std::vector<QPoint> points; // moveTo the first, lineTo the others
};

Bitmap drawStroke(Bitmap bitmap, const Stroke& stroke, Colour colour = kBlack) {
    Canvas canvas(bitmap);
    canvas.setPenWidth(stroke.width);
    canvas.setPenColour(colour);
    canvas.moveTo(stroke.points[0].x(), stroke.points[0].y());
    for (std::size_t i = 1; i < stroke.points.size(); ++i)
        canvas.lineTo(stroke.points[i].x(), stroke.points[i].y());
    return bitmap;
}

TEST(CanvasLine, Strokes_PaintTheExpectedPixelsInEveryFormat) {
    struct Case {
        const char* name;
        Stroke stroke;
        std::vector<std::string> expected;
    } cases[] = {
        {"thin rightwards: start painted, end not",
         {1, {{1, 1}, {7, 1}}},
         {"..........", ".######...", "..........", "..........", ".........."}},
        {"thin leftwards: start painted, end not",
         {1, {{7, 3}, {1, 3}}},
         {"..........", "..........", "..........", "..######..", ".........."}},
        {"thin upwards",
         {1, {{2, 4}, {2, 0}}},
         {"..........", "..#.......", "..#.......", "..#.......", "..#......."}},
        {"thin joined lines leave no gap at the corners",
         {1, {{1, 0}, {6, 0}, {6, 3}, {1, 3}}},
         {".######...", "......#...", "......#...", "..#####...", ".........."}},
        {"thin line to its start paints nothing",
         {1, {{4, 2}, {4, 2}}},
         {"..........", "..........", "..........", "..........", ".........."}},
        {"wide pen is centred with round ends",
         {3, {{2, 2}, {7, 2}}},
         {"..........", ".########.", ".########.", ".########.", ".........."}},
        {"wide pen line to its start paints a dot",
         {3, {{4, 2}, {4, 2}}},
         {"..........", "...###....", "...###....", "...###....", ".........."}},
        {"width 5 dot is round",
         {5, {{4, 2}, {4, 2}}},
         {"...###....", "..#####...", "..#####...", "..#####...", "...###...."}},
        {"even width dot sits on the pixel corner, round",
         {4, {{4, 2}, {4, 2}}},
         {"...##.....", "..####....", "..####....", "...##.....", ".........."}},
        {"wide pen clipped at the left and top edges",
         {3, {{0, 0}, {0, 0}}},
         {"##........", "##........", "..........", "..........", ".........."}},
        {"thin line from outside is clipped",
         {1, {{-5, 4}, {20, 4}}},
         {"..........", "..........", "..........", "..........", "##########"}},
        {"far end far outside",
         {1, {{9, 0}, {9, 1000000}}},
         {".........#", ".........#", ".........#", ".........#", ".........#"}},
    };
    for (PixelFormat format :
         {PixelFormat::Device, PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16,
          PixelFormat::Bits8, PixelFormat::Bits4, PixelFormat::Bits1}) {
        for (const Case& c : cases) {
            const Bitmap bitmap = drawStroke(whiteBitmap(10, 5, format), c.stroke);
            EXPECT_EQ(inkRows(bitmap, kBlack), c.expected)
                << c.name << ", format " << formatCode(format);
            EXPECT_EQ(bitmap.pixelFormat(), format);
        }
    }
}

TEST(CanvasLine, WidePens_GrowWithWidthAndStaySymmetric) {
    for (int width = 2; width <= 10; ++width) {
        const Bitmap bitmap = drawStroke(whiteBitmap(30, 30), {width, {{10, 15}, {20, 15}}});
        int top = 30, bottom = -1, left = 30, right = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (bitmap.pixel(x, y) == kBlack) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        SCOPED_TRACE(width);
        EXPECT_NEAR(bottom - top + 1, width, 1);
        EXPECT_NEAR(right - left + 1, 10 + width, 1);
        // Round ends: the corners of the line's bounding box stay unpainted.
        if (width >= 4) {
            EXPECT_EQ(bitmap.pixel(left, top), kWhite);
            EXPECT_EQ(bitmap.pixel(right, bottom), kWhite);
        }
        EXPECT_EQ(bitmap.pixel(20, 15), kBlack) << "wide lines paint their end";
    }
}

TEST(CanvasLine, Line_LeavesOtherPixelsAndPaletteColoursAlone) {
    for (PixelFormat format :
         {PixelFormat::Device, PixelFormat::Bits24, PixelFormat::Bits8, PixelFormat::Bits4}) {
        Bitmap bitmap = makeF();
        bitmap.setPixelFormat(format);
        const Bitmap before = bitmap;
        const Bitmap after = drawStroke(bitmap, {1, {{5, 0}, {5, 3}}}, rgb(200, 0, 0));
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x) {
                const bool onLine = x == 5 && y < 3;
                const Colour pen = rgb(200, 0, 0);
                const Colour inPalette =
                    hasPalette(format)
                        ? standardPalette(format)[std::size_t(standardNearest(format).find(pen))]
                        : pen;
                const Colour expected = onLine ? inPalette : before.pixel(x, y);
                EXPECT_EQ(after.pixel(x, y), expected)
                    << x << "," << y << " format " << formatCode(format);
            }
    }
}

TEST(CanvasLine, PenState_FollowsMoveAndLineAndSignalsOncePerLine) {
    Bitmap bitmap = whiteBitmap(8, 8);
    int changes = 0;
    bitmap.setChangeHandler([&] { ++changes; });
    Canvas canvas(bitmap);
    canvas.setPenWidth(0);
    EXPECT_EQ(canvas.penWidth(), 1);
    canvas.moveTo(1, 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(canvas.penPos(), QPoint(1, 2));
    canvas.lineTo(5, 6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(canvas.penPos(), QPoint(5, 6));
    canvas.lineTo(-3, 6);
    EXPECT_EQ(changes, 2);

    // The pen carries over to a canvas on another bitmap.
    Bitmap other = whiteBitmap(8, 8);
    Canvas next(other, canvas.pen());
    EXPECT_EQ(next.penPos(), QPoint(-3, 6));
    next.lineTo(3, 6);
    EXPECT_EQ(other.pixel(2, 6), kBlack);
}

TEST(CanvasLine, SetPixel_WritesAndSignals) {
    Bitmap bitmap = whiteBitmap(3, 3, PixelFormat::Bits4);
    int changes = 0;
    bitmap.setChangeHandler([&] { ++changes; });
    Canvas canvas(bitmap);
    canvas.setPixel(2, 1, kPaletteRelative | rgb(0, 0, 120));
    EXPECT_EQ(canvas.pixel(2, 1), rgb(0, 0, 128));
    EXPECT_EQ(canvas.pixel(3, 1), kInvalidColour);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace velamo
