#include "raster/png_writer.h"

#include "support/failing_sink.h"
#include "support/fixtures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <spng.h>
#include <thread>

namespace velamo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pngBytes(const Bitmap& bitmap) {
    MemorySink sink;
    writePng(bitmap, sink);
    return sink.bytes();
}

Bitmap noise(int width, int height) {
    Bitmap b = Bitmap::unwritten(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            reinterpret_cast<std::uint32_t*>(b.scanLine(y))[x] = (state >> 8) | 0xFF000000u;
        }
    return b;
}

// What libspng reads of the file: its header, its palette and its rows in the file's own
// layout (indices for palette files, R, G, B otherwise). Strict about checksums.
struct Decoded {
    spng_ihdr ihdr{};
    std::vector<Colour> palette;
    Bytes pixels;
    std::size_t rowBytes = 0;
};

Decoded decode(const Bytes& png) {
    Decoded d;
    spng_ctx* ctx = spng_ctx_new(0);
    EXPECT_EQ(spng_set_png_buffer(ctx, png.data(), png.size()), 0);
    EXPECT_EQ(spng_get_ihdr(ctx, &d.ihdr), 0);
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) == 0)
        for (std::uint32_t i = 0; i < plte.n_entries; ++i)
            d.palette.push_back(
                rgb(plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue));
    std::size_t size = 0;
    EXPECT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size), 0);
    d.pixels.resize(size);
    EXPECT_EQ(spng_decode_image(ctx, d.pixels.data(), size, SPNG_FMT_PNG, 0), 0);
    spng_ctx_free(ctx);
    d.rowBytes = d.ihdr.height ? size / d.ihdr.height : 0;
    return d;
}

int indexAt(const Decoded& d, int x, int y) {
    const std::uint8_t* row = d.pixels.data() + std::size_t(y) * d.rowBytes;
    const int bits = d.ihdr.bit_depth;
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

Colour colourAt(const Decoded& d, int x, int y) {
    if (d.ihdr.color_type == SPNG_COLOR_TYPE_INDEXED)
        return d.palette.at(std::size_t(indexAt(d, x, y)));
    const std::uint8_t* p = d.pixels.data() + std::size_t(y) * d.rowBytes + std::size_t(x) * 3;
    return rgb(p[0], p[1], p[2]);
}

TEST(PngWriter, EveryFormat_DecodesToThePicturesPixelsInItsLayout) {
    // Odd widths, so that 1 and 4-bit rows end inside a byte.
    const struct {
        PixelFormat format;
        int colourType;
        int bitDepth;
    } cases[] = {
        {PixelFormat::Device, SPNG_COLOR_TYPE_TRUECOLOR, 8},
        {PixelFormat::Bits1, SPNG_COLOR_TYPE_INDEXED, 1},
        {PixelFormat::Bits4, SPNG_COLOR_TYPE_INDEXED, 4},
        {PixelFormat::Bits8, SPNG_COLOR_TYPE_INDEXED, 8},
        {PixelFormat::Bits15, SPNG_COLOR_TYPE_TRUECOLOR, 8},
        {PixelFormat::Bits16, SPNG_COLOR_TYPE_TRUECOLOR, 8},
        {PixelFormat::Bits24, SPNG_COLOR_TYPE_TRUECOLOR, 8},
        {PixelFormat::Bits32, SPNG_COLOR_TYPE_TRUECOLOR, 8},
    };
    for (const Bitmap& source : {test::makeF(), test::makeCoordinateBitmap(37, 23)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << formatCode(c.format) << ", "
                                            << source.width() << "x" << source.height());
            Bitmap bitmap = source;
            bitmap.setPixelFormat(c.format);
            const Decoded d = decode(pngBytes(bitmap));
            EXPECT_EQ(int(d.ihdr.width), bitmap.width());
            EXPECT_EQ(int(d.ihdr.height), bitmap.height());
            EXPECT_EQ(d.ihdr.color_type, c.colourType);
            EXPECT_EQ(d.ihdr.bit_depth, c.bitDepth);
            EXPECT_EQ(d.ihdr.interlace_method, 0);
            if (hasPalette(c.format)) {
                EXPECT_EQ(d.palette, bitmap.palette());
            }
            for (int y = 0; y < bitmap.height(); ++y)
                for (int x = 0; x < bitmap.width(); ++x) {
                    ASSERT_EQ(colourAt(d, x, y), bitmap.pixel(x, y)) << x << "," << y;
                    if (hasPalette(c.format)) {
                        const auto* row = bitmap.scanLine(y);
                        const int bits = d.ihdr.bit_depth;
                        const int index =
                            (row[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1 << bits) - 1);
                        ASSERT_EQ(indexAt(d, x, y), index) << x << "," << y;
                    }
                }
        }
    }
}

TEST(PngWriter, FReadsTheRightWayRoundInQt) {
    // A second decoder (Qt's, over libpng): red ink on blue paper, not flipped or swapped.
    const Bitmap f = test::makeF();
    const Bytes png = pngBytes(f);
    const QImage image = QImage::fromData(png.data(), int(png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(f.width(), f.height()));
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, test::fIsInk(x, y) ? 0xFF0000u : 0x0000FFu)
                << x << "," << y;
}

TEST(PngWriter, LargePicture_InManyBands_DecodesExactly) {
    // Noise in bands of the encoder, the last one short, joined into one stream.
    const Bitmap bitmap = noise(1201, 1003);
    const Decoded d = decode(pngBytes(bitmap));
    ASSERT_EQ(int(d.ihdr.height), bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            ASSERT_EQ(colourAt(d, x, y), bitmap.pixel(x, y)) << x << "," << y;
}

TEST(PngWriter, SameBytesEveryTime) {
    const Bitmap bitmap = noise(800, 900);
    EXPECT_TRUE(pngBytes(bitmap) == pngBytes(bitmap));
}

TEST(PngWriter, EmptyBitmap_WritesNothingAndSavesAnEmptyFile) {
    EXPECT_TRUE(pngBytes(Bitmap()).empty());
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.png");
    savePngFile(Bitmap(), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
}

TEST(PngWriter, SavePngFile_WritesTheEncodedBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.png");
    const Bitmap f = test::makeF();
    savePngFile(f, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const Bytes expected = pngBytes(f);
    EXPECT_EQ(written, QByteArray(reinterpret_cast<const char*>(expected.data()),
                                  qsizetype(expected.size())));
}

using test::FailingSink;

TEST(PngWriter, SinkFailure_ComesThroughAsTheSinksOwnError) {
    const Bitmap bitmap = noise(1000, 1200);
    const std::size_t full = pngBytes(bitmap).size();
    // At the signature, in the middle of the bands, and at the last chunk.
    for (std::size_t limit : {std::size_t(0), full / 2, full - 1}) {
        FailingSink sink(limit);
        EXPECT_THROW(writePng(bitmap, sink), FailingSink::Full) << "limit " << limit;
    }
}

} // namespace
} // namespace velamo
