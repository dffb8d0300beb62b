// Decoding clipboard pictures: the fast PNG path gives the very pixels the general decoder
// gives, and a picture whose data ends early never shows what memory held before.
#include "raster/error.h"
#include "raster/picture.h"
#include "raster/qimage_bridge.h"
#include "support/fixtures.h"
#include "support/png_chunks.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace velamo {
namespace {

using namespace velamo::test;

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, and must be open for writing before the image is
    // saved to it.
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
        // Each 32-bit random number fills alpha, red, green and blue at once. Formats without
        // alpha lose that part in the conversion below.
        for (int x = 0; x < width; ++x)
            row[x] = random.generate();
    }
    return image.convertToFormat(format);
}

// Compares whole strides, so padding and unused bytes count too. Checking that the strides are
// equal first keeps memcmp within both rows.
bool sameBytes(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride() ||
        a.pixelFormat() != b.pixelFormat())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.scanLine(y), b.scanLine(y), a.stride()) != 0)
            return false;
    return true;
}

// Goes through Picture as clipboard data does, with the MIME type naming the format. An Error from
// the decoder passes on to the caller, which the tests on damaged data rely on.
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
        // The reference comes from the same PNG bytes, decoded by Qt and converted with
        // fromQImage, so any difference lies in decoding and not in encoding.
        const Bitmap expected = fromQImage(QImage::fromData(png, "PNG"));
        const Bitmap decoded = load("image/png", png);
        EXPECT_EQ(decoded.pixelFormat(), PixelFormat::Device) << c.name;
        EXPECT_TRUE(sameBytes(decoded, expected)) << c.name;
    }
}

// Rows of noise, each led by the filter type the pattern gives.
QByteArray filteredNoise(int width, int height, int channels, quint32 seed,
                         const std::vector<int>& filters) {
    // The random bytes stand for data already filtered, and any byte value is valid there. A row
    // has 1 + width * channels bytes, and the filter list repeats: with five filters, row 5 uses
    // the first again.
    QRandomGenerator random(seed);
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        rows.append(char(filters[std::size_t(y) % filters.size()]));
        for (int i = 0; i < width * channels; ++i)
            rows.append(char(random.bounded(256)));
    }
    return rows;
}

TEST(PictureDecode, PngOfEveryFilter_GivesTheGeneralDecodersPixels) {
    // These are the five filter types PNG defines: None, Sub, Up, Average and Paeth. Lists with a
    // single type also apply it to the first row, where the row above counts as zeros.
    const std::vector<int> all{0, 1, 2, 3, 4};
    struct Case {
        const char* name;
        int width, height, colourType;
        std::vector<int> filters;
        int idatChunks;
    } cases[] = {
        {"RGB, every filter", 37, 11, 2, all, 3},
        {"RGBA, every filter", 37, 11, 6, all, 1},
        {"RGB, Paeth on every row", 9, 6, 2, {4}, 2},
        {"RGBA, Average on every row", 9, 6, 6, {3}, 5},
        {"RGB, four pixels a row", 4, 5, 2, all, 1},
        {"RGB, one pixel", 1, 1, 2, {4}, 1},
        {"RGBA, one column", 1, 9, 6, all, 2},
    };
    for (const Case& c : cases) {
        // Colour type 6 is RGBA and 2 is RGB, at one byte a channel. The row length must agree
        // with the type in the header, or the decoder would look for filter bytes in the wrong
        // places.
        const int channels = c.colourType == 6 ? 4 : 3;
        const QByteArray png = pngOfFilteredRows(
            c.width, c.height, c.colourType,
            filteredNoise(c.width, c.height, channels, 11, c.filters), c.idatChunks);
        const QImage reference = QImage::fromData(png, "PNG");
        // Guards the comparison: these files are valid, so Qt refusing one would mean the test
        // data is wrong.
        ASSERT_FALSE(reference.isNull()) << c.name;
        EXPECT_TRUE(sameBytes(load("image/png", png), fromQImage(reference))) << c.name;
    }
}

// Damaged pixel data reads as the general decoder reads it: refused, or the same pixels.
TEST(PictureDecode, DamagedPng_ReadsAsTheGeneralDecoderReadsIt) {
    QByteArray badFilter = filteredNoise(8, 4, 3, 12, {0});
    // Each row takes 1 + 8 * 3 = 25 bytes, so index 50 is where the third row starts.
    badFilter[2 * (1 + 8 * 3)] = char(5); // the third row's filter type
    const struct {
        const char* name;
        QByteArray png;
    } cases[] = {
        {"filter type 5", pngOfFilteredRows(8, 4, 2, badFilter, 1)},
        {"rows missing", pngOfFilteredRows(8, 4, 2, filteredNoise(8, 3, 3, 14, {0}), 1)},
    };
    for (const auto& c : cases) {
        const QImage reference = QImage::fromData(c.png, "PNG");
        // Qt may refuse damaged data or return an image. The test fixes neither outcome, only that
        // load follows the same one.
        if (reference.isNull()) {
            EXPECT_THROW(load("image/png", c.png), Error) << c.name;
            continue;
        }
        EXPECT_TRUE(sameBytes(load("image/png", c.png), fromQImage(reference))) << c.name;
    }
}

// A picture of its own colour, decoded so that its memory is freed just before the next.
void decodeEarlierPicture(QRgb colour) {
    // Has the same size and format as the red picture below, so a later decode is likely to be
    // given the memory just freed. The loaded bitmaps are dropped at once for that reason.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(colour);
    load("image/bmp", encode(image, "BMP"));
    load("image/png", encode(image, "PNG"));
}

TEST(PictureDecode, DataEndingEarly_NeverShowsEarlierPictures) {
    QImage red(800, 600, QImage::Format_RGB32);
    red.fill(qRgb(200, 20, 30));
    // Each file is cut short but keeps its beginning. In the first, 54 bytes of BMP headers are
    // followed by 1000 bytes of pixels, less than one row of 800 pixels.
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
            // A refusal leaves the optional empty, which the checks below treat as a valid outcome
            // if it happens both times.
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
        // Equal results could still both contain the same earlier colour, so the pixels are
        // checked against both colours as well. Steps of 7 and 5 sample an 800 by 600 picture at
        // 86 * 160 = 13760 points.
        for (int y = 0; y < bitmap.height(); y += 7)
            for (int x = 0; x < bitmap.width(); x += 5)
                for (QRgb e : earlier)
                    ASSERT_NE(bitmap.pixel(x, y), rgb(qRed(e), qGreen(e), qBlue(e)))
                        << c.mime << " at " << x << "," << y;
    }
}

} // namespace
} // namespace velamo
