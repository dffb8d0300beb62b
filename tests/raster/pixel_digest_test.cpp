// The same-picture digest tells pictures apart by what they show, and only by that.
#include "raster/pixel_digest.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velamo {
namespace {

using namespace velamo::test;

TEST(PixelDigest, EveryChangeOfWhatShowsChangesIt_TheUnusedByteDoesNot) {
    // 13 pixels a row: whole groups of eight pixels, single words and a last lone pixel.
    const Bitmap original = makeCoordinateBitmap(13, 5);
    const std::uint64_t digest = pixelDigest(original);
    const auto swapPixels = [](Bitmap& b, int x0, int y0, int x1, int y1) {
        const Colour c = b.pixel(x0, y0);
        b.setPixel(x0, y0, b.pixel(x1, y1));
        b.setPixel(x1, y1, c);
    };
    const struct {
        const char* name;
        std::function<void(Bitmap&)> change;
    } changes[] = {
        {"neighbours swapped", [&](Bitmap& b) { swapPixels(b, 2, 1, 3, 1); }},
        {"pixels of two groups swapped", [&](Bitmap& b) { swapPixels(b, 0, 2, 8, 2); }},
        {"rows swapped",
         [&](Bitmap& b) { std::swap_ranges(b.scanLine(1), b.scanLine(2), b.scanLine(3)); }},
        {"the last pixel", [](Bitmap& b) { b.setPixel(12, 4, rgb(1, 2, 3)); }},
        {"one channel by one", [](Bitmap& b) { b.scanLine(3)[4 * 9 + 1] ^= 1; }},
        {"another format", [](Bitmap& b) { b.setPixelFormat(PixelFormat::Bits24); }},
        {"another shape", [](Bitmap& b) { b = makeCoordinateBitmap(5, 13); }},
    };
    for (const auto& c : changes) {
        Bitmap changed = original;
        c.change(changed);
        EXPECT_NE(pixelDigest(changed), digest) << c.name;
    }
    Bitmap unused = original;
    for (int y = 0; y < unused.height(); ++y)
        for (int x = 0; x < unused.width(); ++x)
            unused.scanLine(y)[4 * x + 3] = std::uint8_t(x * 31 + y);
    EXPECT_EQ(pixelDigest(unused), digest);
}

} // namespace
} // namespace velamo
