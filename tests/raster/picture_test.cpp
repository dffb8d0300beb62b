// The picture container: graphic replacement, change notices, and loading clipboard bytes.
#include "raster/error.h"
#include "raster/picture.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

namespace velamo {
namespace {

using namespace velamo::test;

// Seven by four pixels with a red block over only the top left 3x2, so a test can tell the
// picture's size from its ink and its ink from what was left unpainted.
const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='4'>"
                        "<rect x='0' y='0' width='3' height='2' fill='#ff0000'/></svg>";

// Saves the image in memory through Qt's own encoder, so the loader is fed real files. A quality
// of -1 means Qt's default for the format. A failed save marks the test as failed but still
// returns whatever bytes were written.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

// Paints the red-on-blue F that the load tests compare with makeF(). Integer division maps each
// pixel back to its cell: at scale 8, x from 8 to 15 all give column 1, so every cell becomes an
// 8x8 square. RGB888 carries no alpha, which keeps composing out of these tests.
QImage fImage(int scale = 1) {
    QImage image(kFWidth * scale, kFHeight * scale, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(
                x, y, fIsInk(x / scale, y / scale) ? QColor(255, 0, 0) : QColor(0, 0, 255));
    return image;
}

// The checksum PNG puts after each chunk, worked bit by bit from the low end. It starts from all
// ones and is inverted at the end; leaving out either step gives values a PNG reader rejects.
std::uint32_t crc32(const QByteArray& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // Without the cast a signed char such as 0x89 would widen to 0xFFFFFF89 and upset the
        // upper 24 bits.
        crc ^= std::uint8_t(ch);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG claiming the given size that holds no pixels at all.
QByteArray pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
    QByteArray ihdr("IHDR");
    char fields[13] = {};
    // PNG stores numbers with the high byte first. Width fills bytes 0 to 3 and height 4 to 7; the
    // last three bytes stay zero, the standard compression and filter methods without interlacing.
    qToBigEndian(width, fields);
    qToBigEndian(height, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 6; // RGBA
    ihdr.append(fields, 13);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length field counts the data alone, so the four type letters are taken off: the 17 bytes
    // of IHDR give 13, and the bare IEND gives 0. The checksum does cover the type letters.
    const auto chunk = [&png](const QByteArray& typeAndData) {
        char length[4], crc[4];
        qToBigEndian(std::uint32_t(typeAndData.size() - 4), length);
        qToBigEndian(crc32(typeAndData), crc);
        png.append(length, 4).append(typeAndData).append(crc, 4);
    };
    chunk(ihdr);
    // The start of the image data (an empty zlib stream), so the header is read.
    chunk(QByteArray("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12));
    chunk(QByteArray("IEND"));
    return png;
}

// bitmap() is more than a getter: on a picture holding a vector it drops the vector and hands out
// an empty bitmap. heldBitmap() only looks, so it has to be checked before bitmap() is called.
TEST(Picture, Bitmap_ReplacesVectorOrNothingByEmptyBitmap) {
    Picture picture;
    EXPECT_FALSE(picture.hasGraphic());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_TRUE(picture.bitmap().isEmpty());
    EXPECT_TRUE(picture.holdsBitmap());

    picture.assign(VectorPicture::fromSvg(kSvg));
    EXPECT_TRUE(picture.holdsVector());
    EXPECT_EQ(picture.width(), 7);
    EXPECT_EQ(picture.height(), 4);
    EXPECT_EQ(picture.heldBitmap(), nullptr);
    Bitmap& bitmap = picture.bitmap();
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_FALSE(picture.holdsVector());
    EXPECT_EQ(picture.width(), 0);
}

TEST(Picture, Assign_StoresIndependentCopyAndClearEmpties) {
    Picture picture;
    Bitmap f = makeF();
    picture.assign(f);
    // The corner is an ink pixel, so red there proves that painting the source afterwards did not
    // reach the picture. The copied Picture below is held to the same rule.
    f.setPixel(0, 0, kGreen);
    EXPECT_EQ(picture.bitmap().pixel(0, 0), kRed);
    EXPECT_EQ(picture.width(), kFWidth);
    EXPECT_EQ(picture.height(), kFHeight);

    Picture copy = picture;
    copy.bitmap().setPixel(0, 0, kGreen);
    EXPECT_EQ(picture.bitmap().pixel(0, 0), kRed);

    picture.clear();
    EXPECT_FALSE(picture.hasGraphic());
    EXPECT_EQ(picture.height(), 0);
}

// The running count is checked after every step, so both a missed notice and a doubled one show up
// at the step that caused it. Loading counts as one change, however many steps it takes inside.
TEST(Picture, ChangeHandler_ToldOnceForEachChangeOfItsGraphic) {
    Picture picture;
    int changes = 0;
    picture.setChangeHandler([&] { ++changes; });
    picture.assign(makeF());
    EXPECT_EQ(changes, 1);
    picture.bitmap().setWidth(10);
    EXPECT_EQ(changes, 2);
    picture.bitmap().setPixelFormat(PixelFormat::Bits8);
    EXPECT_EQ(changes, 3);
    picture.assign(makeF());
    EXPECT_EQ(changes, 4);
    picture.loadFromClipboardFormat("image/bmp", encode(fImage(), "BMP"));
    EXPECT_EQ(changes, 5);
    picture.bitmap().setHeight(1); // the loaded bitmap is watched too
    EXPECT_EQ(changes, 6);
    // Writing through the raw row pointer sends no notice; the count stays at 6.
    picture.bitmap().scanLine(0)[0] = 1;
    EXPECT_EQ(changes, 6);

    // A copy does not tell the original's handler; an assigned picture tells its own.
    Picture copy = picture;
    copy.bitmap().setWidth(2);
    EXPECT_EQ(changes, 6);
    picture = copy;
    EXPECT_EQ(changes, 7);
    // The bitmap that came in by assignment must report to this picture's handler, which survived
    // the assignment.
    picture.bitmap().setWidth(3);
    EXPECT_EQ(changes, 8);
}

// These formats lose nothing, so the colours must match exactly. The source has 24-bit pixels, yet
// the loaded bitmap must be in the Device format whatever the file used.
TEST(Picture, LoadRasterFormats_GivesDeviceBitmapWithExactLayout) {
    struct Case {
        const char* mime;
        const char* format;
    } cases[] = {{"image/png", "PNG"}, {"image/bmp", "BMP"}, {"image/x-portable-pixmap", "PPM"}};
    for (const Case& c : cases) {
        Picture picture;
        picture.loadFromClipboardFormat(c.mime, encode(fImage(), c.format));
        ASSERT_TRUE(picture.holdsBitmap()) << c.mime;
        EXPECT_EQ(picture.bitmap().pixelFormat(), PixelFormat::Device);
        EXPECT_TRUE(sameColours(picture.bitmap(), makeF())) << c.mime;
    }
}

// At scale 8 each cell of the F is as large as one JPEG block. Sampling at 8 * x + 4, so pixel 20
// for cell 2, stays away from cell edges, where compression mixes neighbouring colours.
TEST(Picture, LoadJpeg_KeepsColoursWithinCompressionLoss) {
    Picture picture;
    picture.loadFromClipboardFormat("image/jpeg", encode(fImage(8), "JPEG", 100));
    const Bitmap& bitmap = picture.bitmap();
    ASSERT_EQ(bitmap.width(), kFWidth * 8);
    ASSERT_EQ(bitmap.height(), kFHeight * 8);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x) {
            const Colour c = bitmap.pixel(8 * x + 4, 8 * y + 4);
            const Colour expected = fIsInk(x, y) ? kRed : kBlue;
            EXPECT_NEAR(redOf(c), redOf(expected), 24) << x << "," << y;
            EXPECT_NEAR(greenOf(c), greenOf(expected), 24) << x << "," << y;
            EXPECT_NEAR(blueOf(c), blueOf(expected), 24) << x << "," << y;
        }
}

TEST(Picture, LoadWithAlpha_ComposesOverWhite) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // Fully transparent red must turn out pure white: the colour hidden under zero alpha may not
    // show through.
    image.setPixel(1, 0, qRgba(255, 0, 0, 0));
    // Half-covered black over white leaves 255 * (255 - 128) / 255 = 127, equal in all three
    // channels.
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));
    image.setPixel(3, 0, qRgba(0, 100, 255, 51));
    Picture picture;
    picture.loadFromClipboardFormat("image/png", encode(image, "PNG"));
    const Bitmap& bitmap = picture.bitmap();
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(bitmap.pixel(0, 0), kRed);
    EXPECT_EQ(bitmap.pixel(1, 0), kWhite);
    const Colour half = bitmap.pixel(2, 0);
    EXPECT_NEAR(redOf(half), 127, 1);
    EXPECT_EQ(redOf(half), greenOf(half));
    EXPECT_EQ(redOf(half), blueOf(half));
    const Colour faint = bitmap.pixel(3, 0);
    EXPECT_NEAR(redOf(faint), 204, 1);   // 0 * 0.2 + 255 * 0.8
    EXPECT_NEAR(greenOf(faint), 224, 1); // 100 * 0.2 + 255 * 0.8
    EXPECT_NEAR(blueOf(faint), 255, 1);
    // The fourth byte of the first pixel, its alpha, must read opaque after composing.
    EXPECT_EQ(bitmap.scanLine(0)[3], 0xFF);
}

// A load either succeeds whole or changes nothing: the old graphic stays and the handler hears
// nothing.
TEST(Picture, FailedLoad_ThrowsAndKeepsOldPicture) {
    const QByteArray png = encode(fImage(), "PNG");
    const QByteArray cases[] = {
        QByteArray("not a picture at all"),
        png.left(png.size() / 2), // cut short
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        Picture picture;
        picture.assign(makeF(kGreen));
        int changes = 0;
        // Set after the assignment, so that the count starts at zero and only the load could raise
        // it.
        picture.setChangeHandler([&] { ++changes; });
        EXPECT_THROW(picture.loadFromClipboardFormat("image/png", bytes), Error);
        ASSERT_TRUE(picture.holdsBitmap());
        EXPECT_TRUE(sameColours(picture.bitmap(), makeF(kGreen)));
        EXPECT_EQ(changes, 0);
    }
    // The same promise for a held vector, with SVG text that breaks off inside its first tag.
    Picture vector;
    vector.assign(VectorPicture::fromSvg(kSvg));
    EXPECT_THROW(vector.loadFromClipboardFormat("image/svg+xml", "<svg"), Error);
    EXPECT_TRUE(vector.holdsVector());
}

// The claims are 10 thousand million pixels, then 16385 * 8192, which is 8192 pixels above 2^27,
// and last an extreme width in a single row. Each file is only a few dozen bytes, so its real size
// gives no hint of the claim.
TEST(Picture, OversizedClaim_RefusedBeforeDecoding) {
    for (auto [w, h] : {std::pair{100000u, 100000u}, {16385u, 8192u}, {0x7FFFFFFFu, 1u}}) {
        Picture picture;
        picture.assign(makeF());
        try {
            picture.loadFromClipboardFormat("image/png", pngHeaderClaiming(w, h));
            ADD_FAILURE() << w << "x" << h << " was accepted";
        } catch (const Error& error) {
            // The size test names the size: the decoder never ran.
            if (w != 0x7FFFFFFFu) {
                // The widest claim is left out here; for it any Error will do, whatever its text.
                EXPECT_TRUE(error.message().contains(QString::number(w))) << error.what();
            }
        }
        EXPECT_TRUE(sameColours(picture.bitmap(), makeF()));
    }
}

TEST(Picture, LoadSvg_HoldsVectorThatRendersOnWhite) {
    Picture picture;
    picture.loadFromClipboardFormat("image/svg+xml", kSvg);
    ASSERT_TRUE(picture.holdsVector());
    EXPECT_EQ(picture.width(), 7);
    EXPECT_EQ(picture.height(), 4);
    // Pixels the SVG leaves unpainted must come out white, not transparent or black.
    const Bitmap rendered = picture.vector()->render();
    EXPECT_EQ(rendered.pixelFormat(), PixelFormat::Device);
    ASSERT_EQ(rendered.width(), 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(rendered.pixel(x, y), x < 3 && y < 2 ? kRed : kWhite) << x << "," << y;
}

} // namespace
} // namespace velamo
