// Decoding clipboard pictures: the fast PNG path gives the very pixels the general decoder
// gives, and a picture whose data ends early never shows what memory held before.
#include "raster/error.h"
#include "raster/picture.h"
#include "raster/pixel_digest.h"
#include "raster/png_decoder.h"
#include "raster/qimage_bridge.h"
#include "support/fixtures.h"
#include "support/png_chunks.h"

#include <QBuffer>
#include <QColorSpace>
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
        // Over 2 MiB of pixels: their pages are asked for on a thread beside the inflating.
        {"RGB, large", 1031, 509, 2, all, 7},
        {"RGBA, large", 1031, 509, 6, all, 4},
    };
    for (const Case& c : cases) {
        const int channels = c.colourType == 6 ? 4 : 3;
        const QByteArray png = pngOfFilteredRows(
            c.width, c.height, c.colourType,
            filteredNoise(c.width, c.height, channels, 11, c.filters), c.idatChunks);
        const QImage reference = QImage::fromData(png, "PNG");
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

QByteArray bigEndian(std::initializer_list<quint32> values, int bytes = 4) {
    QByteArray out;
    for (quint32 v : values)
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out.append(char(v >> shift));
    return out;
}

QByteArray zlibOf(const QByteArray& bytes) {
    return qCompress(bytes).mid(4); // without Qt's own length in front
}

// Ancillary chunks as screenshot tools write them, with values that would change the
// pixels if they were applied: a linear gamma, wide-gamut primaries and profile, a blue
// background behind the transparent pixels, 5-6-5 significant bits, a two-colour palette.
struct Ancillary {
    QByteArray gamma = pngChunk("gAMA", bigEndian({100000}));
    QByteArray chromaticities =
        pngChunk("cHRM", bigEndian({31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000}));
    QByteArray srgb = pngChunk("sRGB", QByteArray(1, char(1)));
    QByteArray profile =
        pngChunk("iCCP", QByteArray("Adobe RGB\0\0", 11) +
                             zlibOf(QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
    QByteArray density = pngChunk("pHYs", bigEndian({3780, 2835}) + char(1));
    QByteArray background = pngChunk("bKGD", bigEndian({0, 0, 255}, 2));
    QByteArray time = pngChunk("tIME", bigEndian({2026}, 2) + QByteArray("\x0c\x1f\x17\x3b\x3a"));
    QByteArray text = pngChunk("tEXt", QByteArray("Software\0Velamo", 15));
    QByteArray compressedText =
        pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlibOf("Ekran görüntüsü"));
    QByteArray internationalText =
        pngChunk("iTXt", QByteArray("Title\0\0\0tr\0", 11) + QByteArray("Başlık") + char(0) +
                             QByteArray("Ekran görüntüsü"));
    QByteArray exif = pngChunk("eXIf", QByteArray("MM\0\x2a\0\0\0\x08\0\0\0\0\0\0", 14));
    QByteArray privateChunk = pngChunk("vpAg", bigEndian({3840, 2160}) + char(0));
    QByteArray empty = pngChunk("prVt", {});
    QByteArray significantBits = pngChunk("sBIT", QByteArray("\x05\x06\x05", 3));
    QByteArray suggestedPalette = pngChunk("PLTE", QByteArray("\xff\x00\x00\x00\xff\x00", 6));
};

Bitmap expectedOf(const QByteArray& png) {
    const QImage reference = QImage::fromData(png, "PNG");
    EXPECT_FALSE(reference.isNull());
    return fromQImage(reference);
}

TEST(PictureDecode, PngWithAncillaryChunks_IsInflatedWholeToQtsPixels) {
    const Ancillary a;
    const struct {
        const char* name;
        QByteArray before, after;
    } cases[] = {
        {"gAMA", a.gamma, {}},
        {"cHRM", a.chromaticities, {}},
        {"gAMA and cHRM", a.gamma + a.chromaticities, {}},
        {"sRGB", a.srgb, {}},
        {"iCCP", a.profile, {}},
        {"pHYs", a.density, {}},
        {"bKGD", a.background, {}},
        {"tIME", a.time, {}},
        {"tEXt", a.text, {}},
        {"zTXt", a.compressedText, {}},
        {"iTXt", a.internationalText, {}},
        {"eXIf", a.exif, {}},
        {"a private chunk", a.privateChunk, {}},
        {"an empty chunk", a.empty, {}},
        {"sBIT", a.significantBits, {}},
        {"a suggested palette", a.suggestedPalette, {}},
        {"tEXt and tIME after the pixels", {}, a.text + a.time},
        {"zTXt and iTXt after the pixels", {}, a.compressedText + a.internationalText},
        {"a screenshot tool's set", a.gamma + a.chromaticities + a.background + a.density + a.time,
         a.text + a.internationalText},
    };
    for (const auto& c : cases) {
        for (const int colourType : {2, 6}) {
            SCOPED_TRACE(testing::Message() << c.name << ", colour type " << colourType);
            const int channels = colourType == 6 ? 4 : 3;
            const QByteArray png = pngOfFilteredRows(
                13, 7, colourType, filteredNoise(13, 7, channels, 21, {0, 1, 2, 3, 4}), 2, c.before,
                c.after);
            const Bitmap expected = expectedOf(png);
            const std::optional<Bitmap> whole = decodeWholePng(png, 1 << 20);
            ASSERT_TRUE(whole.has_value());
            EXPECT_TRUE(sameBytes(*whole, expected));
            EXPECT_TRUE(sameBytes(load("image/png", png), expected));
        }
    }
}

QByteArray damaged(QByteArray chunk) {
    chunk[chunk.size() - 1] = char(chunk[chunk.size() - 1] ^ 0x10); // in the CRC
    return chunk;
}

// Whatever the whole path does not check as Qt's reader does is left to the other
// decoders, and the picture reads as Qt's reader reads it: a damaged ancillary chunk is
// skipped, an unknown critical chunk or a chunk type that is not four letters refused.
TEST(PictureDecode, PngWithADamagedOrUnknownChunk_IsLeftToTheOtherDecoders) {
    const Ancillary a;
    const struct {
        const char* name;
        QByteArray before, after;
        bool qtReadsIt;
    } cases[] = {
        {"gAMA with a damaged CRC", damaged(a.gamma), {}, true},
        {"iCCP with a damaged CRC", damaged(a.profile), {}, true},
        {"tEXt after the pixels with a damaged CRC", {}, damaged(a.text), true},
        {"tIME after the pixels with a damaged CRC", a.gamma, damaged(a.time), true},
        {"an unknown critical chunk", pngChunk("VLMo", "x"), {}, false},
        {"an unknown critical chunk after the pixels", {}, pngChunk("VLMo", "x"), false},
        {"a chunk type with a digit", pngChunk("vl1o", "x"), {}, false},
        {"a chunk type with a brace after the pixels", {}, pngChunk("vl{o", "x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png =
            pngOfFilteredRows(13, 7, 2, filteredNoise(13, 7, 3, 22, {0, 4}), 1, c.before, c.after);
        EXPECT_FALSE(decodeWholePng(png, 1 << 20).has_value());
        EXPECT_EQ(!QImage::fromData(png, "PNG").isNull(), c.qtReadsIt);
        if (c.qtReadsIt) {
            EXPECT_TRUE(sameBytes(load("image/png", png), expectedOf(png)));
        } else {
            EXPECT_THROW(load("image/png", png), Error);
        }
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

// The digest a decoder takes as it makes the rows is the one a pass of its own would give;
// a decoder that cannot take it leaves it unset.
TEST(PictureDecode, DigestTakenWhileDecoding_IsThePictureDigest) {
    const QByteArray rgb = filteredNoise(13, 7, 3, 31, {0, 1, 2, 3, 4});
    const QByteArray rgba = filteredNoise(13, 7, 4, 32, {0, 1, 2, 3, 4});
    // Large enough to be digested on a thread beside the decoding.
    const QByteArray large = filteredNoise(1100, 600, 3, 34, {0, 1, 2, 3, 4});
    // One colour of the noise made transparent (16 bits a channel).
    const QByteArray transparent =
        pngChunk("tRNS", QByteArray::fromRawData("\0\x10\0\x20\0\x30", 6));
    const struct {
        const char* name;
        QByteArray png;
        bool taken;
    } cases[] = {
        {"RGB, inflated whole", pngOfFilteredRows(13, 7, 2, rgb), true},
        {"RGBA, inflated whole", pngOfFilteredRows(13, 7, 6, rgba), true},
        {"RGB, digested beside", pngOfFilteredRows(1100, 600, 2, large), true},
        {"RGB with a transparent colour", pngOfFilteredRows(13, 7, 2, rgb, 1, transparent), true},
        {"RGB with a damaged ancillary chunk",
         pngOfFilteredRows(13, 7, 2, rgb, 1, damaged(pngChunk("tEXt", "a\0b"))), true},
        {"palette", encode(noise(13, 7, QImage::Format_Indexed8, 33), "PNG"), false},
    };
    for (const auto& c : cases) {
        std::optional<std::uint64_t> digest;
        const Bitmap decoded = clipboardBitmap("image/png", c.png, nullptr, &digest);
        ASSERT_EQ(digest.has_value(), c.taken) << c.name;
        EXPECT_TRUE(sameBytes(decoded, expectedOf(c.png))) << c.name;
        if (digest) {
            EXPECT_EQ(*digest, pixelDigest(decoded)) << c.name;
        }
    }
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
