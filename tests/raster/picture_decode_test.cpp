// Decoding clipboard pictures: the fast PNG path gives the very pixels the general decoder
// gives, and a picture whose data ends early never shows what memory held before.
#include "raster/error.h"
#include "raster/picture.h"
#include "raster/qimage_bridge.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace velamo {
namespace {

using namespace velamo::test;

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Every pixel different, every alpha value present, with a fixed seed.
QImage noise(int width, int height, QImage::Format format, quint32 seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate();
    }
    return image.convertToFormat(format);
}

bool sameBytes(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride() ||
        a.pixelFormat() != b.pixelFormat())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.scanLine(y), b.scanLine(y), a.stride()) != 0)
            return false;
    return true;
}

Bitmap load(const char* mime, const QByteArray& bytes) {
    Picture picture;
    picture.loadFromClipboardFormat(mime, bytes);
    return picture.bitmap();
}

TEST(PictureDecode, PngOfEveryLayout_GivesTheGeneralDecodersPixels) {
    struct Case {
        const char* name;
        QImage image;
    } cases[] = {
        {"truecolour", noise(67, 31, QImage::Format_RGB888, 1)},
        {"truecolour with alpha", noise(67, 31, QImage::Format_ARGB32, 2)},
        {"opaque alpha channel",
         noise(5, 3, QImage::Format_RGB32, 3).convertToFormat(QImage::Format_ARGB32)},
        {"palette", noise(40, 9, QImage::Format_Indexed8, 4)},
        {"grey", noise(40, 9, QImage::Format_Grayscale8, 5)},
        {"16 bits a channel", noise(23, 7, QImage::Format_RGBA64, 6)},
        {"one pixel", noise(1, 1, QImage::Format_ARGB32, 7)},
    };
    for (const Case& c : cases) {
        const QByteArray png = encode(c.image, "PNG");
        const Bitmap expected = fromQImage(QImage::fromData(png, "PNG"));
        const Bitmap decoded = load("image/png", png);
        EXPECT_EQ(decoded.pixelFormat(), PixelFormat::Device) << c.name;
        EXPECT_TRUE(sameBytes(decoded, expected)) << c.name;
    }
}

// A picture of its own colour, decoded so that its memory is freed just before the next.
void decodeEarlierPicture(QRgb colour) {
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(colour);
    load("image/bmp", encode(image, "BMP"));
    load("image/png", encode(image, "PNG"));
}

TEST(PictureDecode, DataEndingEarly_NeverShowsEarlierPictures) {
    QImage red(800, 600, QImage::Format_RGB32);
    red.fill(qRgb(200, 20, 30));
    struct Case {
        const char* mime;
        QByteArray bytes;
    } cases[] = {
        {"image/bmp", encode(red, "BMP").left(54 + 1000)},
        {"image/bmp", encode(red.convertToFormat(QImage::Format_ARGB32), "BMP").left(5000)},
        {"image/png", encode(red, "PNG").left(700)},
        {"image/jpeg", encode(red, "JPEG").left(2000)},
        {"image/x-portable-pixmap", encode(red, "PPM").left(3000)},
    };
    for (const Case& c : cases) {
        // The same data read after two different pictures gives the same result (or none).
        std::optional<Bitmap> results[2];
        const QRgb earlier[2] = {qRgb(20, 200, 40), qRgb(40, 60, 220)};
        for (int k = 0; k < 2; ++k) {
            decodeEarlierPicture(earlier[k]);
            try {
                results[k] = load(c.mime, c.bytes);
            } catch (const Error&) {
            }
        }
        ASSERT_EQ(results[0].has_value(), results[1].has_value()) << c.mime;
        if (!results[0])
            continue; // refused
        EXPECT_TRUE(sameBytes(*results[0], *results[1])) << c.mime << " " << c.bytes.size();
        const Bitmap& bitmap = *results[1];
        for (int y = 0; y < bitmap.height(); y += 7)
            for (int x = 0; x < bitmap.width(); x += 5)
                for (QRgb e : earlier)
                    ASSERT_NE(bitmap.pixel(x, y), rgb(qRed(e), qGreen(e), qBlue(e)))
                        << c.mime << " at " << x << "," << y;
    }
}

} // namespace
} // namespace velamo
