// Between bitmaps and Qt images.
#include "raster/qimage_bridge.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

using namespace velamo::test;

TEST(PictureBridge, FromQImage_KeepsOrientationAndChannels) {
    for (QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB16,
          QImage::Format_Indexed8}) {
        QImage image(kFWidth, kFHeight, QImage::Format_RGB32);
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x)
                image.setPixel(x, y, fIsInk(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        // Pure red and pure blue survive every format in the list exactly, even the 5-bit channels
        // of RGB16, so the colours can be compared for equality.
        image = image.convertToFormat(format);
        const Bitmap bitmap = fromQImage(image);
        EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
        EXPECT_TRUE(sameColours(bitmap, makeF())) << "QImage format " << format;
    }
    // A null image becomes an empty bitmap, with no error; the reverse direction is checked at the
    // end of the next test.
    EXPECT_TRUE(fromQImage(QImage()).isEmpty());
}

TEST(PictureBridge, ToQImage_WrapsDeviceAndConvertsOtherFormats) {
    const Bitmap device = makeF();
    const QImage wrapped = toQImage(device);
    // Equal addresses prove that no pixels were copied, so the image relies on memory the bitmap
    // holds, and device has to stay alive while it is used.
    EXPECT_EQ(wrapped.constBits(), device.scanLine(0));
    EXPECT_EQ(wrapped.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(wrapped.pixel(5, 4), qRgb(0, 0, 255));

    for (PixelFormat format :
         {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits15,
          PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32}) {
        Bitmap bitmap = makeF(kBlack, kWhite);
        // One red pixel in a black and white picture tests a colour that the shallow formats may
        // have to change.
        bitmap.setPixel(5, 4, kRed);
        bitmap.setPixelFormat(format);
        const QImage image = toQImage(bitmap);
        ASSERT_EQ(image.size(), QSize(kFWidth, kFHeight));
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x) {
                // Read back after the format change, so the image is compared with what the bitmap
                // now holds, not with the colours first drawn.
                const Colour c = bitmap.pixel(x, y);
                EXPECT_EQ(image.pixel(x, y), qRgb(redOf(c), greenOf(c), blueOf(c)))
                    << x << "," << y << " format " << formatCode(format);
            }
    }
    EXPECT_TRUE(toQImage(Bitmap()).isNull());
}

} // namespace
} // namespace velamo
