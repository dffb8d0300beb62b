/*
 * Checks the number PixelFormatCode gives for a bitmap's format, first after converting a sample
 * picture to each listed format and then on bitmaps whose format was never set.
 */
#include "imaging/var_global.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace velamo;

TEST(PixelFormatCode, EachFormatHasItsCode) {
    const struct {
        PixelFormat format;
        int code;
    } cases[] = {
        {PixelFormat::Device, 0}, {PixelFormat::Bits1, 1},  {PixelFormat::Bits4, 2},
        {PixelFormat::Bits8, 3},  {PixelFormat::Bits15, 4}, {PixelFormat::Bits16, 5},
        {PixelFormat::Bits24, 6}, {PixelFormat::Bits32, 7},
    };
    for (const auto& c : cases) {
        Bitmap bitmap = test::makeF();
        bitmap.setPixelFormat(c.format);
        // Makes sure the conversion took effect, so that a wrong code below can only come from
        // PixelFormatCode.
        ASSERT_EQ(bitmap.pixelFormat(), c.format);
        EXPECT_EQ(PixelFormatCode(bitmap), c.code) << formatCode(c.format);
    }
}

TEST(PixelFormatCode, NewEmptyBitmapIsDeviceFormat) {
    // An empty bitmap has a format too, so the code can be asked for before there are any pixels.
    EXPECT_EQ(PixelFormatCode(Bitmap()), 0);
    EXPECT_EQ(PixelFormatCode(Bitmap(2, 3)), 0);
}
