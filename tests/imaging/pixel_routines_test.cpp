// Grey and invert on every pixel format.
#include "imaging/var_global.h"
#include "raster/palettes.h"
#include "support/fixtures.h"

#include <QSize>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velamo;
using namespace velamo::test;

namespace {

// A 5x3 picture of distinct colours, none of them grey, with the grey examples in it.
Bitmap colourful() {
    return bitmapFromRows({
        {rgb(10, 20, 31), rgb(255, 255, 254), rgb(1, 1, 0), kRed, rgb(200, 40, 90)},
        {kGreen, kBlue, rgb(17, 130, 250), rgb(128, 128, 129), rgb(3, 250, 77)},
        {kWhite, kBlack, rgb(90, 60, 30), rgb(254, 0, 1), rgb(60, 61, 62)},
    });
}

// The bitmap is taken by value, so the caller's picture keeps its format. Formats with few colours
// change the pixels here, which is why the tests read their expected colours after this
// conversion.
Bitmap inFormat(Bitmap bitmap, PixelFormat format) {
    bitmap.setPixelFormat(format);
    return bitmap;
}

Colour inverted(Colour c) {
    return rgb(255 - redOf(c), 255 - greenOf(c), 255 - blueOf(c));
}

// Pixel by pixel: each pixel's colour inverted and written back, the format taking its
// nearest colour.
Bitmap invertedPixelByPixel(const Bitmap& bitmap) {
    // Starting from a copy gives the result the same format and palette. Pixels are read from the
    // untouched source and written only to the copy.
    Bitmap expected = bitmap;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            expected.setPixel(x, y, kPaletteRelative | inverted(bitmap.pixel(x, y)));
    return expected;
}

} // namespace

// The sums are 61, 764 and 2. Divided by 3 and truncated they give 20, 254 and 0, while rounding
// would give 255 and 1 for the last two.
TEST(GrayscaleImage, TakesThePlainMeanOfTheChannelsTruncated) {
    Bitmap bitmap = bitmapFromRows({{rgb(10, 20, 31), rgb(255, 255, 254), rgb(1, 1, 0)}});
    GrayscaleImage(bitmap);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits24);
    EXPECT_TRUE(hasColours(bitmap, {{rgb(20, 20, 20), rgb(254, 254, 254), rgb(0, 0, 0)}}));
}

TEST(GrayscaleImage, EveryFormatBecomes24BitGreyOfItsOwnColours) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        // The expected greys come from the picture after its conversion, so colours lost by a
        // small palette are not counted as errors of GrayscaleImage.
        const Bitmap before = inFormat(colourful(), format);
        Bitmap bitmap = before;
        GrayscaleImage(bitmap);
        // The size and format are asserted first, because the pixel loop below reads the result at
        // the coordinates of the earlier picture.
        ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Bits24);
        ASSERT_EQ(bitmap.width(), before.width());
        ASSERT_EQ(bitmap.height(), before.height());
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const Colour c = before.pixel(x, y);
                const int v = (redOf(c) + greenOf(c) + blueOf(c)) / 3;
                EXPECT_EQ(bitmap.pixel(x, y), rgb(v, v, v)) << x << "," << y;
            }
    }
}

TEST(GrayscaleImage, EverySumOfChannelsGivesItsTruncatedMean) {
    for (PixelFormat format : {PixelFormat::Device, PixelFormat::Bits24}) {
        SCOPED_TRACE(formatCode(format));
        Bitmap bitmap(766, 1);
        for (int sum = 0; sum <= 765; ++sum)
            bitmap.setPixel(
                sum, 0,
                rgb(std::min(sum, 255), std::clamp(sum - 255, 0, 255), std::max(sum - 510, 0)));
        bitmap.setPixelFormat(format);
        GrayscaleImage(bitmap);
        for (int sum = 0; sum <= 765; ++sum)
            ASSERT_EQ(bitmap.pixel(sum, 0), rgb(sum / 3, sum / 3, sum / 3)) << sum;
    }
}

TEST(GrayscaleImage, EmptyPictureStaysEmpty) {
    Bitmap bitmap;
    GrayscaleImage(bitmap);
    EXPECT_TRUE(bitmap.isEmpty());
}

TEST(InvertImage, SmallPictureTakesTheNearestColourOfEachInvertedPixel) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        Bitmap bitmap = inFormat(colourful(), format);
        // The expectation is built before InvertImage runs, because that call changes the bitmap
        // in place.
        const Bitmap expected = invertedPixelByPixel(bitmap);
        InvertImage(bitmap);
        // Unlike GrayscaleImage, which turns its result into 24-bit, inverting keeps the format it
        // was given.
        EXPECT_EQ(bitmap.pixelFormat(), format);
        EXPECT_TRUE(sameColours(bitmap, expected));
    }
}

// Inverting a channel twice gives 255 - (255 - v) = v, which holds exactly only where the format
// stores each channel in full. Palette and 15- or 16-bit formats are therefore left out.
TEST(InvertImage, TrueColourTwiceGivesTheStartingPicture) {
    const QSize sizes[] = {{6, 3}, {301, 450}}; // pixel by pixel, then stored values
    for (const QSize size : sizes) {
        for (PixelFormat format : {PixelFormat::Device, PixelFormat::Bits24, PixelFormat::Bits32}) {
            SCOPED_TRACE(testing::Message() << formatCode(format) << " " << size.width());
            Bitmap start = makeCoordinateBitmap(size.width(), size.height());
            start.setPixelFormat(format);
            Bitmap bitmap = start;
            InvertImage(bitmap);
            // Without this check a function that did nothing would pass the comparison after the
            // second call.
            EXPECT_FALSE(sameColours(bitmap, start));
            InvertImage(bitmap);
            EXPECT_TRUE(sameColours(bitmap, start));
        }
    }
}

TEST(InvertImage, InvertsStoredValuesOnlyAbove300OnBothSides) {
    // In the 16-colour palette grey (index 8) has silver (index 7) at the inverted index,
    // while grey is itself the nearest colour to inverted grey: the two ways differ.
    const Colour colour = rgb(128, 128, 128);
    const struct {
        int width, height;
        bool storedValues;
    } cases[] = {{300, 2000, false}, {2000, 300, false}, {300, 300, false}, {301, 301, true}};
    // One side of exactly 300 is enough to keep the colour-by-colour way, however long the other
    // is. The switch needs both sides to be at least 301.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Bitmap bitmap(c.width, c.height);
        // Opposite corners are marked so that the result is checked in the first and last row and
        // column.
        bitmap.setPixel(0, 0, colour);
        bitmap.setPixel(c.width - 1, c.height - 1, colour);
        bitmap.setPixelFormat(PixelFormat::Bits4);
        // In the 4-bit format the leftmost pixel sits in the upper half of the first byte. Index 8
        // inverts to 15 - 8 = 7.
        const int index = bitmap.scanLine(0)[0] >> 4;
        const Colour byIndex = bitmap.palette()[std::size_t(15 - index)];
        // The probe gets its palette format before the pixel is set, so that setPixel itself has
        // to choose the nearest palette colour for the inverted value.
        Bitmap probe(1, 1);
        probe.setPixelFormat(PixelFormat::Bits4);
        probe.setPixel(0, 0, inverted(bitmap.pixel(0, 0)));
        const Colour byColour = probe.pixel(0, 0);
        // If both ways gave the same colour, the checks below could not tell which one InvertImage
        // had used.
        ASSERT_NE(byIndex, byColour);

        InvertImage(bitmap);
        const Colour expected = c.storedValues ? byIndex : byColour;
        EXPECT_EQ(bitmap.pixel(0, 0), expected);
        EXPECT_EQ(bitmap.pixel(c.width - 1, c.height - 1), expected);
    }
}

// At 320 by 310 both sides are over 300, so bytes can be compared directly without any search for
// colours.
TEST(InvertImage, LargePictureInEveryFormatHasItsStoredValuesInverted) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        Bitmap bitmap = makeCoordinateBitmap(320, 310);
        bitmap.setPixelFormat(format);
        const Bitmap before = bitmap;
        InvertImage(bitmap);
        // Only bytes that hold pixels are compared, not row padding. A width of 320 fills whole
        // bytes even at 1 bit per pixel, giving 40 bytes, while 24 bits give 960.
        const std::size_t usedBytes = std::size_t(bitsPerPixel(format)) * 320 / 8;
        // A step of 103 visits rows 0, 103, 206 and 309, so both the top and the bottom row are
        // included.
        for (int y = 0; y < 310; y += 103) {
            const std::uint8_t* was = before.scanLine(y);
            const std::uint8_t* now = bitmap.scanLine(y);
            for (std::size_t i = 0; i < usedBytes; ++i) {
                std::uint8_t mask = 0xFF;
                if (format == PixelFormat::Device || format == PixelFormat::Bits32)
                    mask = i % 4 == 3 ? 0 : 0xFF; // the unused byte stays
                else if (format == PixelFormat::Bits15)
                    mask = i % 2 == 1 ? 0x7F : 0xFF; // the unused top bit stays
                // A set mask bit must have flipped and a clear one must be unchanged: 0x2C with
                // mask 0xFF becomes 0xD3, and with mask 0 stays 0x2C.
                ASSERT_EQ(now[i], std::uint8_t(was[i] ^ mask)) << "row " << y << " byte " << i;
            }
        }
    }
}

TEST(InvertImage, EmptyPictureIsLeftAlone) {
    Bitmap bitmap;
    InvertImage(bitmap);
    EXPECT_TRUE(bitmap.isEmpty());
}
