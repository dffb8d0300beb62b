// Format conversions: nearest colours of each format, palettes, raw layouts after a
// conversion, and round trips.
#include "raster/bitmap.h"
#include "raster/palettes.h"
#include "raster/pixel_convert.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

namespace velamo {
namespace {

using namespace velamo::test;

// The colour is stored before the format changes, so the rounding under test is done by the
// conversion and not by setPixel.
Colour convertOne(Colour c, PixelFormat format) {
    Bitmap bitmap(1, 1);
    bitmap.setPixel(0, 0, c);
    bitmap.setPixelFormat(format);
    return bitmap.pixel(0, 0);
}

// The slow reference for the palette lookups: it measures the squared distance to every entry.
int bruteForceNearest(const std::vector<Colour>& palette, Colour c) {
    int best = 0;
    // Larger than any real distance, which is at most 3 * 255 * 255 = 195075, so the first entry
    // always replaces it.
    int bestDist = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = redOf(palette[i]) - redOf(c);
        const int dg = greenOf(palette[i]) - greenOf(c);
        const int db = blueOf(palette[i]) - blueOf(c);
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins when several entries are equally near.
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
        }
    }
    return best;
}

TEST(BitmapConvert, DeviceColours_MapToNearestColourOfEachFormat) {
    // Several inputs sit right beside a border. Grey 159 is 31 away from 128 but 33 from 192, so
    // it goes to the darker entry. In 15 bits, 251 is 4 away from both 247 and 255, and the lower
    // level wins.
    struct Case {
        PixelFormat format;
        Colour in, out;
    } cases[] = {
        // 1-bit: black when r + g + b <= 382.
        {PixelFormat::Bits1, rgb(200, 200, 200), kWhite},
        {PixelFormat::Bits1, rgb(100, 100, 100), kBlack},
        {PixelFormat::Bits1, rgb(127, 128, 127), kBlack},
        {PixelFormat::Bits1, rgb(128, 128, 127), kWhite},
        {PixelFormat::Bits1, kRed, kBlack},
        // 4-bit: the VGA colours; grey 160 lies as far from silver (entry 7) as from
        // grey 128 (entry 8): the lower index wins.
        {PixelFormat::Bits4, rgb(200, 0, 0), kRed},
        {PixelFormat::Bits4, rgb(100, 0, 0), rgb(128, 0, 0)},
        {PixelFormat::Bits4, rgb(0, 0, 100), rgb(0, 0, 128)},
        {PixelFormat::Bits4, rgb(160, 160, 160), rgb(192, 192, 192)},
        {PixelFormat::Bits4, rgb(159, 159, 159), rgb(128, 128, 128)},
        {PixelFormat::Bits4, rgb(10, 240, 250), rgb(0, 255, 255)},
        // 8-bit: cube, the extra VGA colours and greys.
        {PixelFormat::Bits8, rgb(51, 102, 153), rgb(51, 102, 153)},
        {PixelFormat::Bits8, rgb(130, 0, 0), rgb(128, 0, 0)},
        {PixelFormat::Bits8, rgb(40, 0, 0), rgb(51, 0, 0)},
        {PixelFormat::Bits8, rgb(60, 61, 62), rgb(63, 63, 63)},
        {PixelFormat::Bits8, rgb(250, 10, 240), rgb(255, 0, 255)},
        // 15-bit: 5-bit levels widened by repeating the high bits; 4 lies between 0 and 8.
        {PixelFormat::Bits15, rgb(7, 7, 7), rgb(8, 8, 8)},
        {PixelFormat::Bits15, rgb(4, 4, 4), kBlack},
        {PixelFormat::Bits15, rgb(255, 254, 252), kWhite},
        {PixelFormat::Bits15, rgb(251, 251, 251), rgb(247, 247, 247)},
        {PixelFormat::Bits15, rgb(132, 0, 255), rgb(132, 0, 255)},
        {PixelFormat::Bits15, rgb(1, 130, 3), rgb(0, 132, 0)},
        // 16-bit: green has 6 bits (levels 4 apart at the bottom).
        {PixelFormat::Bits16, rgb(0, 2, 0), kBlack},
        {PixelFormat::Bits16, rgb(0, 3, 0), rgb(0, 4, 0)},
        {PixelFormat::Bits16, rgb(7, 130, 7), rgb(8, 130, 8)},
        {PixelFormat::Bits16, rgb(255, 255, 255), kWhite},
        // 24 and 32-bit keep every colour.
        {PixelFormat::Bits24, rgb(1, 2, 3), rgb(1, 2, 3)},
        {PixelFormat::Bits32, rgb(254, 1, 128), rgb(254, 1, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeColour(convertOne(c.in, c.format)), describeColour(c.out))
            << "format " << formatCode(c.format) << " from " << describeColour(c.in);
}

TEST(BitmapConvert, PaletteConversion_IsExactNearestWithLowestIndexOnTies) {
    // The fixed seed gives the same colours on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8}) {
        const std::vector<Colour>& palette = standardPalette(format);
        const NearestIndex& nearest = standardNearest(format);
        std::vector<Colour> colours;
        for (int i = 0; i < 40000; ++i)
            colours.push_back(Colour(random() & 0xFFFFFF));
        // Cell corners and midpoints between entries are where candidate lists go wrong.
        for (int v = 0; v < 256; v += 7)
            for (int w = 0; w < 256; w += 8)
                colours.push_back(rgb(v, w, 255 - v));
        // Midpoints are where two entries can be equally far away. Pairing every entry with the
        // first, the middle and the last one gives short and long distances. Halving rounds down,
        // so some points lie just beside the tie.
        for (Colour a : palette)
            for (Colour b : {palette[0], palette.back(), palette[palette.size() / 2]})
                colours.push_back(rgb((redOf(a) + redOf(b)) / 2, (greenOf(a) + greenOf(b)) / 2,
                                      (blueOf(a) + blueOf(b)) / 2));
        // ASSERT stops at the first wrong colour instead of printing thousands.
        for (Colour c : colours)
            ASSERT_EQ(nearest.find(c), bruteForceNearest(palette, c))
                << "format " << formatCode(format) << " colour " << describeColour(c);

        // The row conversion gives the same answers as the single lookups.
        Bitmap bitmap(int(colours.size()), 1);
        // All colours go into one long row, so a single conversion covers them.
        for (std::size_t i = 0; i < colours.size(); ++i)
            bitmap.setPixel(int(i), 0, colours[i]);
        bitmap.setPixelFormat(format);
        // pixel() gives back a colour and not an index, so the expected index is looked up in the
        // palette first.
        for (std::size_t i = 0; i < colours.size(); ++i)
            ASSERT_EQ(bitmap.pixel(int(i), 0),
                      palette[std::size_t(bruteForceNearest(palette, colours[i]))]);
    }
}

TEST(BitmapConvert, Palettes_HoldTheStandardColoursWithoutDuplicates) {
    EXPECT_EQ(standardPalette(PixelFormat::Bits1), (std::vector<Colour>{kBlack, kWhite}));
    const std::vector<Colour>& vga = standardPalette(PixelFormat::Bits4);
    ASSERT_EQ(vga.size(), 16u);
    // The order matters as much as the colours: these indices are the raw pixel values, and with
    // ties going to the lower index, silver at 7 wins over grey at 8.
    EXPECT_EQ(vga[0], kBlack);
    EXPECT_EQ(vga[7], rgb(192, 192, 192));
    EXPECT_EQ(vga[8], rgb(128, 128, 128));
    EXPECT_EQ(vga[9], kRed);
    EXPECT_EQ(vga[15], kWhite);

    const std::vector<Colour>& halftone = standardPalette(PixelFormat::Bits8);
    ASSERT_EQ(halftone.size(), 256u);
    // The set drops duplicates, so a full count proves that there are none. Of two equal entries
    // the higher could never be chosen, and its index would not survive a round trip.
    EXPECT_EQ(std::set<Colour>(halftone.begin(), halftone.end()).size(), 256u);
    for (Colour c : vga)
        EXPECT_NE(std::find(halftone.begin(), halftone.end(), c), halftone.end())
            << describeColour(c);
    // Six levels for each channel, 51 apart, make 216 colours.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51)
                EXPECT_NE(std::find(halftone.begin(), halftone.end(), rgb(r, g, b)),
                          halftone.end());
    // Opposite indices hold opposite colours wherever the palette has them.
    EXPECT_EQ(halftone[20], kBlack);
    EXPECT_EQ(halftone[235], kWhite);
    // Flipping all 24 bits turns each channel c into 255 - c. Indices 20 to 235 mirror each other,
    // as 255 - 20 = 235; the entries outside that range are not checked here.
    for (int i = 20; i < 236; ++i)
        EXPECT_EQ(halftone[std::size_t(255 - i)], halftone[std::size_t(i)] ^ 0xFFFFFFu);
}

TEST(BitmapConvert, FPicture_SurvivesEveryFormatWithoutFlipOrChannelSwap) {
    // One bit is left out because it has no red, blue or green.
    for (PixelFormat format :
         {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits15, PixelFormat::Bits16,
          PixelFormat::Bits24, PixelFormat::Bits32, PixelFormat::Device}) {
        Bitmap bitmap = makeF(kRed, kBlue);
        // Red and blue alone would not show every mix-up that involves green. One green pixel off
        // the centre also gives away a flip.
        bitmap.setPixel(5, 4, kGreen);
        // Copied before the conversion, so it keeps the colours in the original format.
        Bitmap expected = bitmap;
        bitmap.setPixelFormat(format);
        EXPECT_EQ(bitmap.pixelFormat(), format);
        EXPECT_TRUE(sameColours(bitmap, expected)) << "format " << formatCode(format);
        // These three colours exist exactly in every format of the list, so even the way back must
        // lose nothing.
        bitmap.setPixelFormat(PixelFormat::Device);
        EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
        EXPECT_TRUE(sameColours(bitmap, expected)) << "back from " << formatCode(format);
    }
}

TEST(BitmapConvert, SubBytePixels_PackMostSignificantBitsFirstWithZeroPadding) {
    // Ink is black and so bit 0; the background is white and so bit 1.
    Bitmap bw = makeF(kBlack, kWhite);
    bw.setPixelFormat(PixelFormat::Bits1);
    // Row 0: ink x 0..3 -> 0000 11, then two zero padding bits.
    EXPECT_EQ(bw.scanLine(0)[0], 0x0C);
    // Only x = 0 is ink here, giving 0111 11 and two padding bits; the row below has ink at x
    // 0..2, giving 0001 11.
    EXPECT_EQ(bw.scanLine(1)[0], 0x7C);
    EXPECT_EQ(bw.scanLine(2)[0], 0x1C);
    // The six pixels fit in the first byte, but a row takes up four bytes, so the other three must
    // be zero.
    for (int y = 0; y < kFHeight; ++y)
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(bw.scanLine(y)[i], 0) << "padding of row " << y;

    Bitmap vga = makeF(kRed, kBlue);
    vga.setPixelFormat(PixelFormat::Bits4);
    // Red is entry 9 and blue entry 12, one hex digit for each pixel with the left pixel in the
    // high half. Four red and two blue pixels give 99 99 CC, and the fourth byte is padding.
    const std::uint8_t row0[] = {0x99, 0x99, 0xCC, 0};
    const std::uint8_t row4[] = {0x9C, 0xCC, 0xCC, 0};
    EXPECT_TRUE(std::equal(row0, row0 + 4, vga.scanLine(0)));
    EXPECT_TRUE(std::equal(row4, row4 + 4, vga.scanLine(4)));

    // 7 pixels of 4 bits: the last byte's low nibble and the row's padding are zero.
    Bitmap odd(7, 1);
    // No pixel has been set: a new bitmap is white, which is entry 15 and so the digit F.
    odd.setPixelFormat(PixelFormat::Bits4);
    const std::uint8_t white7[] = {0xFF, 0xFF, 0xFF, 0xF0};
    EXPECT_TRUE(std::equal(white7, white7 + 4, odd.scanLine(0)));
}

TEST(BitmapConvert, To24Bit_StoresBlueGreenRedTriples) {
    // The channel values all differ in the first three pixels, so any swap of channels or pixels
    // changes the bytes. Two pixels take 6 bytes, and the row is padded to 8.
    Bitmap bitmap = bitmapFromRows({{rgb(1, 2, 3), rgb(4, 5, 6)}, {rgb(7, 8, 9), kWhite}});
    bitmap.setPixelFormat(PixelFormat::Bits24);
    const std::uint8_t row0[] = {3, 2, 1, 6, 5, 4, 0, 0};
    const std::uint8_t row1[] = {9, 8, 7, 255, 255, 255, 0, 0};
    EXPECT_TRUE(std::equal(row0, row0 + 8, bitmap.scanLine(0)));
    EXPECT_TRUE(std::equal(row1, row1 + 8, bitmap.scanLine(1)));
}

TEST(BitmapConvert, EveryLevel_RoundTripsThroughItsFormat) {
    struct Case {
        PixelFormat format;
        std::vector<Colour> colours;
    };
    std::vector<Case> cases;
    // For the palette formats, the palette itself lists every colour they can hold.
    for (PixelFormat f : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8})
        cases.push_back({f, standardPalette(f)});
    std::vector<Colour> levels555, levels565;
    // 64 steps cover all green levels of the 16-bit format; the 15-bit format has only 32 levels
    // for each channel.
    for (int q = 0; q < 64; ++q) {
        // Green runs against red and blue, so a mix-up of the bit fields shows.
        if (q < 32)
            levels555.push_back(rgb(expand5(q), expand5(31 - q), expand5(q)));
        // Halving q uses each 5-bit level twice while green takes each of its 64 levels once.
        levels565.push_back(rgb(expand5(q / 2), expand6(q), expand5(31 - q / 2)));
    }
    cases.push_back({PixelFormat::Bits15, levels555});
    cases.push_back({PixelFormat::Bits16, levels565});

    for (const Case& c : cases) {
        Bitmap bitmap(int(c.colours.size()), 1);
        for (std::size_t i = 0; i < c.colours.size(); ++i)
            bitmap.setPixel(int(i), 0, c.colours[i]);
        bitmap.setPixelFormat(c.format);
        // Takes the whole row with its padding, so that stray padding bits count as a difference
        // as well.
        const std::vector<std::uint8_t> raw(bitmap.scanLine(0),
                                            bitmap.scanLine(0) + bitmap.stride());
        for (std::size_t i = 0; i < c.colours.size(); ++i)
            ASSERT_EQ(bitmap.pixel(int(i), 0), c.colours[i]) << "format " << formatCode(c.format);
        // 24 bits hold every colour exactly, so coming back from there must give the same raw
        // bytes and not just the same colours.
        bitmap.setPixelFormat(PixelFormat::Bits24);
        bitmap.setPixelFormat(c.format);
        EXPECT_EQ(
            std::vector<std::uint8_t>(bitmap.scanLine(0), bitmap.scanLine(0) + bitmap.stride()),
            raw)
            << "format " << formatCode(c.format);
    }
    // Widening repeats the high bits at the bottom: 31 gives 248 + 7 and 63 gives 252 + 3. Without
    // that, full white would turn slightly grey.
    EXPECT_EQ(expand5(31), 255);
    EXPECT_EQ(expand6(63), 255);
}

TEST(BitmapConvert, SameFormat_ChangesNothingAndDeviceTo32KeepsBytes) {
    Bitmap bitmap = makeF();
    bitmap.setPixelFormat(PixelFormat::Bits24);
    bitmap.scanLine(0)[0] = 77; // not a colour the conversion could make up
    int changes = 0;
    // Set after the first conversion, so that one is not counted.
    bitmap.setChangeHandler([&] { ++changes; });
    bitmap.setPixelFormat(PixelFormat::Bits24);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bitmap.scanLine(0)[0], 77);

    Bitmap device = makeF();
    // Uses the same counter, which still stands at 0 here.
    device.setChangeHandler([&] { ++changes; });
    // Copies the bytes of all rows in one go, starting at row 0.
    const std::vector<std::uint8_t> before(device.scanLine(0),
                                           device.scanLine(0) + device.byteSize());
    device.setPixelFormat(PixelFormat::Bits32);
    // The change of format is reported once, even though no byte differs.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(device.pixelFormat(), PixelFormat::Bits32);
    EXPECT_EQ(std::vector<std::uint8_t>(device.scanLine(0), device.scanLine(0) + device.byteSize()),
              before);
}

TEST(BitmapConvert, ChannelLevels_AreTheNearestWidenedLevels) {
    for (int v = 0; v < 256; ++v) {
        // Both searches start at level 0 and move only to a strictly nearer level, so ties stay
        // with the lower one: 4 is as far from 0 as from 8 and keeps level 0.
        int best5 = 0, best6 = 0;
        for (int q = 1; q < 64; ++q) {
            // Only 32 levels exist with 5 bits, so the upper half of the loop serves the 6-bit
            // search alone.
            if (q < 32 && std::abs(expand5(q) - v) < std::abs(expand5(best5) - v))
                best5 = q;
            if (std::abs(expand6(q) - v) < std::abs(expand6(best6) - v))
                best6 = q;
        }
        ASSERT_EQ(nearestLevel5(v), best5) << v;
        ASSERT_EQ(nearestLevel6(v), best6) << v;
    }
}

TEST(BitmapConvert, WideRows_KeepEveryPixelInPlaceThroughEachFormat) {
    // 19 columns: whole groups of 4, 8 and 2 pixels plus ragged ends in every layout.
    Bitmap source(19, 4);
    // The black pixels shift from row to row: x = 0, 5, 10, 15 in row 0, but 1, 6, 11, 16 in row
    // 1. A row read from the wrong place would therefore show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x)
            source.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? kBlack : (x % 2 ? kRed : kWhite));
    for (PixelFormat format : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8,
                               PixelFormat::Bits15, PixelFormat::Bits16, PixelFormat::Bits24}) {
        Bitmap bitmap = source;
        bitmap.setPixelFormat(format);
        Bitmap expected = source;
        // Red adds up to 255, below the black and white border, so the expected picture changes
        // too.
        if (format == PixelFormat::Bits1) // red is nearer to black
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 19; ++x)
                    if (expected.pixel(x, y) == kRed)
                        expected.setPixel(x, y, kBlack);
        EXPECT_TRUE(sameColours(bitmap, expected)) << "format " << formatCode(format);
        // Going back does not restore what one bit has lost, so the same expected picture still
        // holds.
        bitmap.setPixelFormat(PixelFormat::Device);
        EXPECT_TRUE(sameColours(bitmap, expected)) << "back from " << formatCode(format);
    }
    Bitmap bw = source;
    bw.setPixelFormat(PixelFormat::Bits1);
    // Row 0 is black (bit 0) at x = 0, 5, 10, 15 and at the odd (red) columns, white (bit 1)
    // elsewhere: x 0..7 -> 0010 1010, x 8..15 -> 1000 1010, x 16..18 -> 101 and zero bits.
    EXPECT_EQ(bw.scanLine(0)[0], 0x2A);
    EXPECT_EQ(bw.scanLine(0)[1], 0x8A);
    EXPECT_EQ(bw.scanLine(0)[2], 0xA0);
    // 19 bits end in the third byte; the fourth only fills up the row.
    EXPECT_EQ(bw.scanLine(0)[3], 0x00);
}

TEST(BitmapConvert, EmptyBitmap_TakesFormatAndPaletteOnly) {
    Bitmap bitmap;
    // There are no pixels to convert, but the format and its palette must still change.
    bitmap.setPixelFormat(PixelFormat::Bits4);
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits4);
    EXPECT_EQ(bitmap.palette().size(), 16u);
    // A format without a palette drops the former one instead of keeping its 16 entries.
    bitmap.setPixelFormat(PixelFormat::Bits24);
    EXPECT_TRUE(bitmap.palette().empty());
}

} // namespace
} // namespace velamo
