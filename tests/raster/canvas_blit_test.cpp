// Drawing, stretching and copying bitmaps onto a canvas, and inverting rectangles.
#include "raster/canvas.h"
#include "raster/palettes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

using namespace velamo::test;

// Supplies targets whose untouched pixels are recognisably white. The bitmap is made in device
// format first and then converted, which keeps it white.
Bitmap whiteBitmap(int w, int h, PixelFormat format = PixelFormat::Device) {
    Bitmap bitmap(w, h);
    bitmap.setPixelFormat(format);
    return bitmap;
}

// The F is 6x5, so a 4x3 target cuts it off on the right and at the bottom, while an 8x7 target
// keeps white around it. Drawing never resizes the target.
TEST(CanvasBlit, Draw_PutsGraphicAtOriginUnscaledAndClipped) {
    Bitmap small = whiteBitmap(4, 3);
    Canvas(small).draw(makeF());
    EXPECT_TRUE(hasColours(
        small, {{kRed, kRed, kRed, kRed}, {kRed, kBlue, kBlue, kBlue}, {kRed, kRed, kRed, kBlue}}));

    Bitmap large = whiteBitmap(8, 7);
    Canvas(large).draw(makeF());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            const Colour expected =
                x < kFWidth && y < kFHeight ? (fIsInk(x, y) ? kRed : kBlue) : kWhite;
            ASSERT_EQ(large.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(CanvasBlit, Draw_MapsColoursIntoTheCanvasFormat) {
    for (PixelFormat format : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8,
                               PixelFormat::Bits15, PixelFormat::Bits24}) {
        Bitmap target = whiteBitmap(kFWidth, kFHeight, format);
        // These colours lie slightly off pure red and blue, so palette formats have to search for
        // the nearest entry instead of finding an exact match.
        Bitmap source = makeF(rgb(250, 5, 5), rgb(5, 5, 250));
        Canvas(target).draw(source);
        // The source is converted only after it has been drawn. Drawing must therefore map colours
        // exactly as setPixelFormat does, and the target's format must survive it.
        source.setPixelFormat(format);
        EXPECT_TRUE(sameColours(target, source)) << "format " << formatCode(format);
        EXPECT_EQ(target.pixelFormat(), format);
    }
    // A source in a palette format drawn onto a device bitmap.
    Bitmap source = makeF();
    // The 16-colour palette contains pure red and blue, so this detour loses nothing and the plain
    // F is the right reference.
    source.setPixelFormat(PixelFormat::Bits4);
    Bitmap target = whiteBitmap(kFWidth, kFHeight);
    Canvas(target).draw(source);
    EXPECT_TRUE(sameColours(target, makeF()));
}

// Target column x shows source column x * srcW / dstW, rounded down, and rows follow the same
// rule. Going from 3 to 7 columns gives 0, 0, 0, 1, 1, 2, 2; going from 10 to 4 gives 0, 2, 5, 7.
// There is no blending of neighbours.
TEST(CanvasBlit, StretchDraw_TakesSourceColumnByFloorOfTheScale) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    } cases[] = {
        {6, 5, 12, 10}, // exact doubling
        {10, 6, 4, 3},  // dropping
        {3, 2, 7, 5},   // uneven repeating
        {7, 5, 1, 1},   // to one pixel
        {1, 1, 5, 3},   // one pixel filling everything
        {5, 4, 5, 9},   // height only
    };
    for (const Case& c : cases) {
        // The colours are derived from the coordinates, so the value found in the target tells
        // which source pixel was taken.
        const Bitmap source = makeCoordinateBitmap(c.srcW, c.srcH);
        Bitmap target = whiteBitmap(c.dstW, c.dstH);
        Canvas(target).stretchDraw(QRect(0, 0, c.dstW, c.dstH), source);
        for (int y = 0; y < c.dstH; ++y)
            for (int x = 0; x < c.dstW; ++x)
                ASSERT_EQ(target.pixel(x, y),
                          coordinateColour(x * c.srcW / c.dstW, y * c.srcH / c.dstH))
                    << x << "," << y << " in " << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x"
                    << c.dstH;
    }
}

TEST(CanvasBlit, StretchDraw_IntoRectPartlyOutsideIsClipped) {
    Bitmap target = whiteBitmap(5, 4);
    // Clipping must not alter the scale: source positions are counted from the rectangle's own
    // corner, even where that lies outside the target. Target (4, 3) is thus (6, 4) in the
    // rectangle and shows F(3, 2).
    Canvas(target).stretchDraw(QRect(-2, -1, 12, 10), makeF());
    // Target (0, 0) is column 2 and row 1 of the 12x10 rectangle: F(1, 0).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(target.pixel(x, y), fIsInk((x + 2) / 2, (y + 1) / 2) ? kRed : kBlue)
                << x << "," << y;
}

TEST(CanvasBlit, StretchDraw_EmptyRectOrGraphicDrawsNothingButSignals) {
    Bitmap target = makeF();
    int changes = 0;
    target.setChangeHandler([&] { ++changes; });
    Canvas canvas(target);
    canvas.stretchDraw(QRect(0, 0, 0, 3), makeCoordinateBitmap(2, 2));
    // A negative size counts as empty; it does not mirror the picture or get turned into a
    // positive rectangle.
    canvas.stretchDraw(QRect(2, 2, -2, -2), makeCoordinateBitmap(2, 2));
    canvas.stretchDraw(QRect(0, 0, 3, 3), Bitmap());
    EXPECT_TRUE(sameColours(target, makeF()));
    // Each of the three calls signals once although no pixel changed.
    EXPECT_EQ(changes, 3);
}

TEST(CanvasBlit, CopyRect_CopiesTheRectanglePixelForPixel) {
    for (PixelFormat format : {PixelFormat::Device, PixelFormat::Bits24, PixelFormat::Bits8}) {
        Bitmap source = makeCoordinateBitmap(8, 6);
        source.setPixelFormat(format);
        Bitmap target = whiteBitmap(3, 2, format);
        Canvas(target).copyRect(QRect(0, 0, 3, 2), source, QRect(2, 1, 3, 2));
        // The target is compared with the converted source and not with the original colours,
        // since 8 bits cannot hold all of those exactly.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.pixel(x, y), source.pixel(x + 2, y + 1))
                    << x << "," << y << " format " << formatCode(format);
    }
}

TEST(CanvasBlit, CopyRect_NeverReadsOutsideTheSource) {
    const Bitmap source = makeCoordinateBitmap(4, 3);
    Bitmap target = whiteBitmap(4, 4);
    // The source rectangle begins one pixel up and left of the picture, so row 0 and column 0 of
    // the target have no source pixel and must be white. The rest must not slide over to fill the
    // gap: target (1, 1) shows source (0, 0).
    Canvas(target).copyRect(QRect(0, 0, 4, 4), source, QRect(-1, -1, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool outside = x == 0 || y == 0 || y - 1 >= 3;
            EXPECT_EQ(target.pixel(x, y), outside ? kWhite : coordinateColour(x - 1, y - 1))
                << x << "," << y;
        }
}

TEST(CanvasBlit, CopyRect_WithinOneBitmapReadsTheOldPixels) {
    Bitmap bitmap = makeCoordinateBitmap(6, 5);
    // Source and target overlap, shifted by one pixel each way. Copying in place from the top
    // would first put (0, 0) into (1, 1) and then pass that on to (2, 2), so the old pixels have
    // to be kept until they have been read.
    Canvas(bitmap).copyRect(QRect(1, 1, 4, 3), bitmap, QRect(0, 0, 4, 3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool moved = x >= 1 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(bitmap.pixel(x, y),
                      moved ? coordinateColour(x - 1, y - 1) : coordinateColour(x, y))
                << x << "," << y;
        }
}

TEST(CanvasBlit, CopyRect_IntoSubByteRowsAtOddColumns) {
    Bitmap source = makeF();
    source.setPixelFormat(PixelFormat::Bits4);
    Bitmap target = whiteBitmap(9, 3, PixelFormat::Bits4);
    // Source column 0 is the high half of its byte but lands in column 1, the low half, so every
    // pixel changes its half. Column 0 shares a byte with the first copied pixel and must stay
    // white.
    Canvas(target).copyRect(QRect(1, 0, 5, 3), source, QRect(0, 0, 5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) {
            const Colour expected = x >= 1 && x < 6 ? (fIsInk(x - 1, y) ? kRed : kBlue) : kWhite;
            EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(CanvasBlit, CopyRect_IntoOneBitRowsAcrossWholeBytes) {
    Bitmap source(20, 2);
    // Every third pixel of row 1 is black, a pattern that does not repeat within a byte, so a
    // shift by the wrong number of bits is noticed. Row 0 stays white to show rows leaking into
    // each other.
    for (int x = 0; x < 20; ++x)
        source.setPixel(x, 1, x % 3 ? kWhite : kBlack);
    Bitmap target(30, 2);
    target.setPixelFormat(PixelFormat::Bits1);
    // Columns 3 to 22 cover the last five bits of byte 0, all of byte 1 and the first seven bits
    // of byte 2. The bits left over at both ends must keep their value.
    Canvas(target).copyRect(QRect(3, 0, 20, 2), source, QRect(0, 0, 20, 2));
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(target.pixel(x, 0), kWhite) << x;
        const bool copied = x >= 3 && x < 23;
        EXPECT_EQ(target.pixel(x, 1), copied && (x - 3) % 3 == 0 ? kBlack : kWhite) << x;
    }
}

TEST(CanvasBlit, InvertRect_InvertsStoredValuesInsideOnly) {
    for (PixelFormat format :
         {PixelFormat::Device, PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16,
          PixelFormat::Bits15, PixelFormat::Bits8, PixelFormat::Bits4, PixelFormat::Bits1}) {
        // Red and blue would both become black at 1 bit, which leaves a picture of a single
        // colour; black and white keep the F visible.
        Bitmap bitmap = format == PixelFormat::Bits1 ? makeF(kBlack, kWhite) : makeF();
        bitmap.setPixelFormat(format);
        const Bitmap before = bitmap;
        int changes = 0;
        bitmap.setChangeHandler([&] { ++changes; });
        const QRect rect(1, 1, 3, 3);
        Canvas(bitmap).invertRect(rect);
        const std::vector<Colour>& palette = before.palette();
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x) {
                const Colour old = before.pixel(x, y);
                Colour expected = old;
                if (rect.contains(x, y)) {
                    // Without a palette, all colour bits flip. With one, the stored index flips,
                    // so entry i becomes size - 1 - i, and the new colour is whatever that entry
                    // holds. The index is found again by looking up the old colour.
                    if (palette.empty()) {
                        expected = old ^ 0xFFFFFFu;
                    } else {
                        const std::size_t index = std::size_t(
                            std::find(palette.begin(), palette.end(), old) - palette.begin());
                        expected = palette[(palette.size() - 1) ^ index];
                    }
                }
                EXPECT_EQ(bitmap.pixel(x, y), expected)
                    << x << "," << y << " format " << formatCode(format);
            }
        // Inverting does not signal a change, unlike the drawing calls.
        EXPECT_EQ(changes, 0);
        // Flipping the same bits again undoes the first pass, which makes the operation its own
        // reverse in every format.
        Canvas(bitmap).invertRect(rect);
        EXPECT_TRUE(sameColours(bitmap, before)) << "twice, format " << formatCode(format);
    }
}

TEST(CanvasBlit, InvertRect_KeepsUnusedByteAndClipsToBitmap) {
    Bitmap bitmap = makeF();
    Canvas(bitmap).invertRect(QRect(-5, -5, 100, 100));
    EXPECT_EQ(bitmap.pixel(0, 0), rgb(0, 255, 255));
    EXPECT_EQ(bitmap.pixel(5, 4), rgb(255, 255, 0));
    // Only the three colour bytes may flip. The fourth byte of each pixel stays 0xFF, which the
    // colour reads above would not show.
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x)
            ASSERT_EQ(bitmap.scanLine(y)[4 * x + 3], 0xFF);
    // A rectangle of zero width changes nothing, so (2, 2) still has the inverted red from the
    // first call.
    Canvas(bitmap).invertRect(QRect(2, 2, 0, 5));
    EXPECT_EQ(bitmap.pixel(2, 2), rgb(0, 255, 255));
}

TEST(CanvasBlit, InvertRect_PaletteIndicesGiveOppositeColours) {
    Bitmap bitmap = bitmapFromRows({{kBlack, rgb(128, 0, 0), rgb(192, 192, 192), kRed}});
    bitmap.setPixelFormat(PixelFormat::Bits4);
    // The result is not the arithmetic opposite of each colour. Red is entry 9, and 9 XOR 15 is 6,
    // which holds the half-strength 0, 128, 128 and not 0, 255, 255.
    Canvas(bitmap).invertRect(QRect(0, 0, 4, 1));
    EXPECT_TRUE(
        hasColours(bitmap, {{kWhite, rgb(0, 255, 255), rgb(128, 128, 128), rgb(0, 128, 128)}}));
}

TEST(CanvasBlit, DrawVector_PaintsShapeOverExistingPixels) {
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'>"
                           "<rect x='1' y='0' width='2' height='2' fill='#00ff00'/></svg>";
    const VectorPicture vector = VectorPicture::fromSvg(svg);
    Bitmap bitmap = makeF();
    // The SVG has no background, so the F must show through wherever the green rectangle does not
    // reach.
    Canvas(bitmap).draw(vector);
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x) {
            const bool shape = x >= 1 && x < 3 && y < 2;
            EXPECT_EQ(bitmap.pixel(x, y), shape ? kGreen : (fIsInk(x, y) ? kRed : kBlue))
                << x << "," << y;
        }

    Bitmap stretched = whiteBitmap(8, 6, PixelFormat::Bits8);
    // Stretching 4x3 to 8x6 doubles the shape to columns 2 to 5 and rows 0 to 3. The checks take
    // two of its corners and two points just beyond it.
    Canvas(stretched).stretchDraw(QRect(0, 0, 8, 6), vector);
    EXPECT_EQ(stretched.pixel(2, 0), kGreen);
    EXPECT_EQ(stretched.pixel(5, 3), kGreen);
    EXPECT_EQ(stretched.pixel(1, 0), kWhite);
    EXPECT_EQ(stretched.pixel(6, 4), kWhite);
}

} // namespace
} // namespace velamo
