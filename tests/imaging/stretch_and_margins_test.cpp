// Stretching to a size, margins around a picture, and the ratio arithmetic.
#include "imaging/var_global.h"
#include "raster/error.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace velamo;
using namespace velamo::test;

TEST(StretchToSize, RepeatsAndDropsRowsAndColumns) {
    const Bitmap source = makeCoordinateBitmap(4, 3);
    const struct { int width, height; } sizes[] = {{8, 6}, {2, 1}, {6, 3}, {3, 5}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        Bitmap graphic = source;
        ASSERT_NO_THROW(StretchToSize(graphic, size.width, size.height));
        ASSERT_EQ(graphic.width(), size.width);
        ASSERT_EQ(graphic.height(), size.height);
        EXPECT_EQ(graphic.pixelFormat(), PixelFormat::Device);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                EXPECT_EQ(graphic.pixel(x, y),
                          coordinateColour(x * 4 / size.width, y * 3 / size.height))
                    << x << "," << y;
    }
}

TEST(StretchToSize, EveryFormatBecomesADeviceFormatCopyOfItsColours) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        Bitmap graphic = makeF(rgb(200, 40, 90), rgb(17, 130, 250));
        graphic.setPixelFormat(format);
        const Bitmap before = graphic;
        ASSERT_NO_THROW(StretchToSize(graphic, 12, 5));
        EXPECT_EQ(graphic.pixelFormat(), PixelFormat::Device);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(graphic.pixel(x, y), before.pixel(x / 2, y)) << x << "," << y;
    }
}

TEST(StretchToSize, SameSizeGivesTheSamePictureInDeviceFormat) {
    Bitmap graphic = makeF();
    graphic.setPixelFormat(PixelFormat::Bits24);
    ASSERT_NO_THROW(StretchToSize(graphic, kFWidth, kFHeight));
    EXPECT_EQ(graphic.pixelFormat(), PixelFormat::Device);
    EXPECT_TRUE(sameColours(graphic, makeF()));
}

TEST(StretchToSize, EmptyGraphicBecomesWhite) {
    Bitmap graphic;
    ASSERT_NO_THROW(StretchToSize(graphic, 3, 2));
    EXPECT_TRUE(hasColours(graphic, {{kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite}}));
}

TEST(StretchToSize, SizeThatCannotBeHeldFailsAndKeepsTheGraphic) {
    Bitmap graphic = makeF();
    graphic.setPixelFormat(PixelFormat::Bits8);
    const Bitmap before = graphic;
    try {
        StretchToSize(graphic, 9999999, 9999999);
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(graphic.pixelFormat(), PixelFormat::Bits8);
    EXPECT_TRUE(sameColours(graphic, before));
}

// The arguments are the old leading side, its new length and the old other side. The result is the
// new other side, with halves going to the even number and zero raised to 1.
TEST(ScaleByRatio, ScalesTheOtherSideByTheSameFactor) {
    const struct {
        std::int64_t a, b, c, expected;
    } cases[] = {
        {200, 150, 100, 75}, // width 150 of 200: height 75 of 100
        {100, 30, 200, 60},  // height 30 of 100: width 60 of 200
        {200, 5, 100, 2},    // 2.5 goes to the even 2
        {200, 7, 100, 4},    // 3.5 goes to 4
        {200, 15, 100, 8},   // 7.5 goes to 8
        {200, 1, 100, 1},    // 0.5 goes to 0, raised to 1
        {100, 50, 100, 50},
        {3, 1, 1000, 333},
        {1, 9999999, 9999999, 99999980000001},
        // Exact fractions, all-double or all-extended arithmetic give other answers here.
        {1920, 8, 1080, 5},
        {1920, 56, 1080, 31},
        {1920, 120, 1080, 68},
        {1920, 136, 1080, 76},
        {6, 1, 15, 3},
    };
    // The order of rounding decides the close cases. For 1920, 8, 1080 the exact answer is 4.5,
    // which would go to the even 4, but the percentage 8 / 19.2 is rounded on the way and the
    // result is 5. For 1920, 56, 1080 the exact 31.5 would go to 32, yet 31 is expected.
    for (const auto& c : cases)
        EXPECT_EQ(ScaleByRatio(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

// Division by a zero side gives infinity, and 0 / 0 gives no number at all. Both must end above
// 9999999, the largest value the margin boxes accept, rather than turn into a small or negative
// size.
TEST(ScaleByRatio, ZeroLeadingSideGivesAHugeSizeNotAWrappedOne) {
    EXPECT_GT(ScaleByRatio(0, 5, 100), std::int64_t(9999999));
    EXPECT_GT(ScaleByRatio(0, 0, 100), std::int64_t(9999999));
}

// The rounding the program defines, written with the 80-bit long double of x86.
std::int64_t extendedScaleByRatio(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The division runs in extended precision but the percentage is narrowed to double before it
    // is used. Leaving out that narrowing changes the results that lie near a half.
    const double percent = double((long double)(b) / ((long double)(a) / 100.0L));
    // In the default rounding mode nearbyint sends halves to the even neighbour: 200, 5, 100 gives
    // 2.5 and then 2.
    const long double rounded = std::nearbyint((long double)(c) * (long double)(percent) / 100.0L);
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 2;
    // Converting a value outside the integer range is undefined, so the limits are applied before
    // the cast. NaN compares false with everything and needs its own test.
    if (std::isnan(rounded) || rounded >= (long double)(kLimit))
        return kLimit;
    if (rounded <= -(long double)(kLimit))
        return -kLimit;
    // Only a result that rounds to zero is raised to 1. Larger negative results keep their sign.
    return rounded == 0 ? 1 : std::int64_t(rounded);
}

TEST(ScaleByRatio, RoundsExactlyAsEightyBitExtendedPrecision) {
    // The 80-bit format has a 64-bit mantissa. Where long double has another width the reference
    // would round differently and prove nothing.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "the reference needs the 80-bit long double of x86";
    // The grid covers small and common sizes with every second argument from -3 to 400, so many
    // results fall on or near a half.
    std::vector<std::array<std::int64_t, 3>> cases;
    for (std::int64_t a : {1, 2, 3, 6, 7, 100, 101, 1080, 1920, 4095, 9999999})
        for (std::int64_t b = -3; b <= 400; ++b)
            for (std::int64_t c : {0, 1, 15, 99, 1080, 1920, 33333, 9999999})
                cases.push_back({a, b, c});
    // The fixed seed gives the same cases on every run, so a reported mismatch can be repeated.
    std::mt19937_64 random(18);
    for (int i = 0; i < 200000; ++i) {
        // Drawing the bit count first spreads the values over all magnitudes from 1 to 40 bits.
        // Plain 40-bit numbers would hardly ever be small. About one in eight is negated.
        const int bits = 1 + int(random() % 40);
        const auto draw = [&] {
            const auto v = std::int64_t(random() >> (64 - bits));
            return random() % 8 == 0 ? -v : v;
        };
        cases.push_back({draw(), draw(), draw()});
    }
    // These reach the ends of the range: -5 / 0 is minus infinity, 5 / 0 times 0 is NaN, and the
    // last two exceed the positive and the negative limit.
    cases.push_back({0, -5, 100});
    cases.push_back({0, 5, 0});
    cases.push_back({-7, 3, 2});
    cases.push_back({1, std::int64_t(1) << 62, 1000});
    cases.push_back({3, -(std::int64_t(1) << 40), 1 << 30});
    int mismatches = 0;
    // The count goes up only on a mismatch, and only the first ten are printed, so a general
    // failure does not flood the output with over 200000 messages.
    for (const auto& [a, b, c] : cases)
        if (ScaleByRatio(a, b, c) != extendedScaleByRatio(a, b, c) && ++mismatches <= 10)
            ADD_FAILURE() << a << " " << b << " " << c << ": " << ScaleByRatio(a, b, c)
                          << ", extended " << extendedScaleByRatio(a, b, c);
    EXPECT_EQ(mismatches, 0);
}

namespace {

// The picture placed at (left, top) of a white bitmap of the new size.
testing::AssertionResult isFramed(const Bitmap& framed, const Bitmap& picture, int newWidth,
                                  int newHeight, int left, int top) {
    // Size and format are checked before any pixel, so the loops read only inside the framed
    // bitmap. The first difference ends the check and is named in the failure.
    if (framed.width() != newWidth || framed.height() != newHeight)
        return testing::AssertionFailure() << "size " << framed.width() << "x" << framed.height();
    if (framed.pixelFormat() != PixelFormat::Device)
        return testing::AssertionFailure() << "format " << formatCode(framed.pixelFormat());
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x) {
            // The right and bottom edges are exclusive: 100 columns placed at 10 cover 10 through
            // 109, and column 110 must be white.
            const bool inside =
                x >= left && y >= top && x < left + picture.width() && y < top + picture.height();
            const Colour expected = inside ? picture.pixel(x - left, y - top) : kWhite;
            if (framed.pixel(x, y) != expected)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << describeColour(framed.pixel(x, y))
                                                   << ", expected " << describeColour(expected);
        }
    return testing::AssertionSuccess();
}

} // namespace

TEST(FramedCopy, PlacesThePictureInsideWhiteMargins) {
    const Bitmap picture = makeCoordinateBitmap(100, 50);
    EXPECT_TRUE(isFramed(FramedCopy(picture, 100, 50, 120, 70, 10, 10), picture, 120, 70, 10, 10));
    // Uneven margins show a swapped left and top. With 1 on the left and 3 above, 121 - 1 - 100 =
    // 20 columns remain on the right and 57 - 3 - 50 = 4 rows below.
    EXPECT_TRUE(isFramed(FramedCopy(picture, 100, 50, 121, 57, 1, 3), picture, 121, 57, 1, 3));
}

TEST(FramedCopy, EveryFormatGivesADeviceFormatResultWithItsColours) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        Bitmap picture = makeF(rgb(200, 40, 90), rgb(17, 130, 250));
        picture.setPixelFormat(format);
        const Bitmap framed =
            FramedCopy(picture, kFWidth, kFHeight, kFWidth + 21, kFHeight + 7, 1, 3);
        EXPECT_TRUE(isFramed(framed, picture, kFWidth + 21, kFHeight + 7, 1, 3));
        // Every pixel is stored as a device-format pixel is: the unused byte set.
        for (int y = 0; y < framed.height(); ++y)
            for (int x = 0; x < framed.width(); ++x)
                ASSERT_EQ(framed.scanLine(y)[4 * x + 3], 0xFF);
    }
}

TEST(FramedCopy, EmptyPictureGivesAWhiteBitmapOfTheMargins) {
    const Bitmap framed = FramedCopy(Bitmap(), 0, 0, 3, 2, 1, 1);
    EXPECT_TRUE(hasColours(framed, {{kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite}}));
}

TEST(FramedCopy, CopiesOnlyWhatThePictureHas) {
    // A control larger than its picture: the rest stays white.
    const Bitmap picture = makeF();
    // The stated size is two columns wider and one row taller than the picture itself. Those extra
    // pixels must not be read from beyond its edge.
    const Bitmap framed =
        FramedCopy(picture, kFWidth + 2, kFHeight + 1, kFWidth + 4, kFHeight + 3, 1, 1);
    EXPECT_TRUE(isFramed(framed, picture, kFWidth + 4, kFHeight + 3, 1, 1));
}

// The largest margin on both sides still fits an int, at 20000004 by 20000003, but no bitmap of
// that size can be made. Here the failure is an exception, where StretchToSize returns false.
TEST(FramedCopy, SizeThatCannotBeHeldRaisesAnError) {
    EXPECT_THROW(
        FramedCopy(makeF(), kFWidth, kFHeight, 9999999 * 2 + 6, 9999999 * 2 + 5, 9999999, 9999999),
        Error);
}
