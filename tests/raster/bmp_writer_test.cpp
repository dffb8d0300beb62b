#include "raster/bmp_writer.h"

#include "support/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velamo {
namespace {

using test::bitmapFromRows;
using test::describeColour;

// Colours hold red in the lowest byte and blue in the third, so 0x00FFFF is red plus green, which
// is yellow, and 0x800000 is a half-strength blue.
constexpr Colour kYellow = 0x00FFFFu, kCyan = 0xFFFF00u, kMagenta = 0xFF00FFu;
constexpr Colour kNavy = 0x800000u, kMaroon = 0x000080u, kSilver = 0xC0C0C0u;

// 5x3: an odd width pads every layout but 32 bits; the colours are in the 4 and 8-bit
// palettes, and their 1-bit black-and-white pattern is asymmetric both ways.
Bitmap makeFixture() {
    using namespace test;
    return bitmapFromRows({{kRed, kGreen, kBlue, kWhite, kBlack},
                           {kYellow, kBlack, kCyan, kMagenta, kWhite},
                           {kWhite, kNavy, kMaroon, kBlack, kSilver}});
}

Bitmap fixtureIn(PixelFormat format) {
    Bitmap b = makeFixture();
    b.setPixelFormat(format);
    return b;
}

// Bytes are joined low byte first, independent of the machine's own order. The at() calls throw
// when a file is too short, so a truncated file fails the test instead of being read past its end.
std::uint32_t u16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return std::uint32_t(f.at(at)) | (std::uint32_t(f.at(at + 1)) << 8);
}
std::uint32_t u32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return u16(f, at) | (u16(f, at + 2) << 16);
}

// The depth has an effect only when the bitmap is in device format; for other formats any value
// gives the same bytes.
std::vector<std::uint8_t> bmpBytes(const Bitmap& bitmap, int depth) {
    MemorySink sink;
    writeBmp(bitmap, sink, depth);
    return sink.bytes();
}

// The file's pixels as ImageMagick decodes them: R, G, B per pixel, top row first.
std::vector<std::uint8_t> decodeWithImageMagick(const std::vector<std::uint8_t>& file,
                                                const QTemporaryDir& dir) {
    // The file lives in the caller's temporary directory and is removed together with it, so the
    // directory must outlive this call.
    const QString path = dir.filePath("readback.bmp");
    QFile out(path);
    // Checks in this helper are EXPECT and not ASSERT because ASSERT needs a function returning
    // void.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    // Closing flushes the buffered data, so convert finds the complete file when it starts.
    out.close();
    QProcess convert;
    // The bmp: prefix makes ImageMagick use its BMP reader instead of guessing the type, and rgb:-
    // with a depth of 8 sends bare triples of bytes to standard output, without a header.
    convert.start("convert", {"bmp:" + path, "-depth", "8", "rgb:-"});
    // This is false both after 30 seconds and when the program cannot be started at all.
    EXPECT_TRUE(convert.waitForFinished(30000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QByteArray rgb = convert.readAllStandardOutput();
    return {rgb.begin(), rgb.end()};
}

// Every pixel of the decoded file is the expected colour, each channel within tolerance.
testing::AssertionResult decodesTo(const std::vector<std::uint8_t>& file, const Bitmap& expected,
                                   int tolerance) {
    QTemporaryDir dir;
    const std::vector<std::uint8_t> rgb = decodeWithImageMagick(file, dir);
    const std::size_t count = std::size_t(expected.width()) * std::size_t(expected.height());
    // The size is checked before any pixel is indexed. The 5x3 fixture must give 45 bytes; after a
    // failed decode the output is usually short or empty, and this reports it.
    if (rgb.size() != count * 3)
        return testing::AssertionFailure()
               << "decoded " << rgb.size() << " bytes, expected " << count * 3;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            // The decoded rows have no padding, so pixel (4, 2) of the 5-pixel fixture starts at
            // (2 * 5 + 4) * 3 = 42.
            const std::uint8_t* p = &rgb[(std::size_t(y) * expected.width() + x) * 3];
            const Colour want = expected.pixel(x, y);
            if (std::abs(p[0] - redOf(want)) > tolerance ||
                std::abs(p[1] - greenOf(want)) > tolerance ||
                std::abs(p[2] - blueOf(want)) > tolerance)
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1])
                       << "," << int(p[2]) << ", expected " << describeColour(want);
        }
    return testing::AssertionSuccess();
}

// One row of expectations per file layout. A compression of 0 means plain pixels and 3 means that
// three channel masks follow the header; the masks are compared only in the second case.
struct LayoutCase {
    const char* name;
    PixelFormat format;
    int depth; // the display's depth (matters for device format only)
    int bitCount;
    std::uint32_t compression;
    std::uint32_t paletteEntries;
    std::uint32_t masks[3];
    // Rows in the file are padded to four bytes: five 16-bit pixels take 10 bytes and are stored
    // as 12, five 24-bit pixels take 15 and are stored as 16.
    std::size_t rowBytes; // of the 5-pixel fixture
    // A 5-bit 24, for example, becomes 198 when its top bits are repeated below it but 197 when it
    // is scaled by 255/31 and rounded. The writer and the decoder may differ in this without
    // either being wrong.
    int tolerance;        // 5 and 6-bit channels may widen back one level apart
};

// Device format never produces a 32-bit file here: depths 24 and 32 both give 24-bit files. The
// 5-5-5 layout is what BMP assumes for plain 16-bit pixels and needs no masks, whereas 5-6-5 has
// to announce itself with compression 3.
const LayoutCase kLayouts[] = {
    {"1-bit", PixelFormat::Bits1, 24, 1, 0, 2, {}, 4, 0},
    {"4-bit", PixelFormat::Bits4, 24, 4, 0, 16, {}, 4, 0},
    {"8-bit", PixelFormat::Bits8, 24, 8, 0, 256, {}, 8, 0},
    {"15-bit", PixelFormat::Bits15, 24, 16, 0, 0, {}, 12, 1},
    {"16-bit", PixelFormat::Bits16, 24, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, 12, 1},
    {"24-bit", PixelFormat::Bits24, 24, 24, 0, 0, {}, 16, 0},
    {"32-bit", PixelFormat::Bits32, 24, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF}, 20, 0},
    {"device at depth 24", PixelFormat::Device, 24, 24, 0, 0, {}, 16, 0},
    {"device at depth 32", PixelFormat::Device, 32, 24, 0, 0, {}, 16, 0},
    {"device at depth 16", PixelFormat::Device, 16, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, 12, 1},
    {"device at depth 15", PixelFormat::Device, 15, 16, 0, 0, {}, 12, 1},
};

TEST(BmpWriter, EveryLayout_HeaderFieldsDescribeTheFile) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = fixtureIn(c.format);
        const std::vector<std::uint8_t> f = bmpBytes(bitmap, c.depth);
        const std::size_t masks = c.compression == 3 ? 12 : 0;
        // The pixels come after the 14-byte file header, the 40-byte info header, the masks and
        // the palette of 4 bytes per entry. That is 66 for the 16-bit layout and 1078 for the
        // 8-bit one.
        const std::size_t offBits = 14 + 40 + masks + c.paletteEntries * 4;
        // The total must be right before the loop reads on, since the palette checks index the
        // bytes without bounds checks.
        ASSERT_EQ(f.size(), offBits + c.rowBytes * 3);

        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        EXPECT_EQ(u32(f, 2), f.size());
        EXPECT_EQ(u32(f, 6), 0u); // reserved
        EXPECT_EQ(u32(f, 10), offBits);
        EXPECT_EQ(u32(f, 14), 40u);
        EXPECT_EQ(u32(f, 18), 5u);
        EXPECT_EQ(u32(f, 22), 3u); // positive height: bottom-up rows
        // BMP has one colour plane, whatever the pixel layout.
        EXPECT_EQ(u16(f, 26), 1u);
        EXPECT_EQ(u16(f, 28), std::uint32_t(c.bitCount));
        EXPECT_EQ(u32(f, 30), c.compression);
        EXPECT_EQ(u32(f, 34), c.rowBytes * 3);
        EXPECT_EQ(u32(f, 38), 0u); // no physical size
        EXPECT_EQ(u32(f, 42), 0u);
        // The palette size is written out even when it is the full count for the bit depth, where
        // BMP would also accept 0.
        EXPECT_EQ(u32(f, 46), c.paletteEntries);
        EXPECT_EQ(u32(f, 50), 0u);
        for (std::size_t i = 0; i < masks / 4; ++i)
            EXPECT_EQ(u32(f, 54 + i * 4), c.masks[i]) << "mask " << i;

        // The palette starts after the masks when there are any. Its entries are stored blue,
        // green, red and a zero byte, the reverse of the channel order in a Colour value.
        const std::size_t table = 54 + masks;
        ASSERT_EQ(bitmap.palette().size(), c.paletteEntries);
        for (std::size_t i = 0; i < c.paletteEntries; ++i) {
            const Colour entry = bitmap.palette()[i];
            EXPECT_EQ(f[table + i * 4 + 0], blueOf(entry)) << "entry " << i;
            EXPECT_EQ(f[table + i * 4 + 1], greenOf(entry)) << "entry " << i;
            EXPECT_EQ(f[table + i * 4 + 2], redOf(entry)) << "entry " << i;
            EXPECT_EQ(f[table + i * 4 + 3], 0) << "entry " << i;
        }
    }
}

TEST(BmpWriter, EveryLayout_ReadsBackInImageMagickPixelForPixel) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = fixtureIn(c.format);
        // A device bitmap may lose colour bits on the way to the file, so at depth 16 the
        // comparison is with the fixture converted to the file's format. Bitmaps in other formats
        // are written as they are and serve as their own reference.
        const Bitmap expected =
            c.format == PixelFormat::Device ? fixtureIn(bmpFileFormat(c.format, c.depth)) : bitmap;
        EXPECT_TRUE(decodesTo(bmpBytes(bitmap, c.depth), expected, c.tolerance));
    }
}

TEST(BmpWriter, PaletteLayouts_KeepTheFixturesColoursExactly) {
    // The fixture's colours are palette colours, so a wrong index or entry order shows.
    const Bitmap source = makeFixture();
    for (PixelFormat format : {PixelFormat::Bits4, PixelFormat::Bits8})
        EXPECT_TRUE(decodesTo(bmpBytes(fixtureIn(format), 24), source, 0))
            << "format " << formatCode(format);
    // What remains of the fixture at 1 bit: red, green, blue, navy and maroon turn black, while
    // yellow, cyan, magenta and silver turn white.
    const Bitmap blackAndWhite = bitmapFromRows({{0, 0, 0, 0xFFFFFF, 0},
                                                 {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                                                 {0xFFFFFF, 0, 0, 0, 0xFFFFFF}});
    EXPECT_TRUE(decodesTo(bmpBytes(fixtureIn(PixelFormat::Bits1), 24), blackAndWhite, 0));
}

TEST(BmpWriter, DeviceFormat_IsWrittenAsTheBitmapConvertedToTheDisplaysDepth) {
    struct Case {
        int depth;
        PixelFormat converted;
    };
    // Widths around the four-pixel steps of the fast 24-bit path, and its tail.
    for (int width : {1, 4, 5, 6, 7, 10, 13}) {
        // Width 4 is exactly one step, 5, 6 and 7 leave tails of one to three pixels, 10 and 13
        // add tails after several steps, and 1 is all tail.
        const Bitmap device = test::makeCoordinateBitmap(width, 4);
        for (const Case c : {Case{24, PixelFormat::Bits24}, Case{32, PixelFormat::Bits24},
                             Case{16, PixelFormat::Bits16}, Case{15, PixelFormat::Bits15},
                             Case{8, PixelFormat::Bits16}}) {
            Bitmap converted = device;
            converted.setPixelFormat(c.converted);
            // Whole files are compared, headers included. The 24 on the right has no influence,
            // because the converted bitmap is no longer in device format. Depth 8 does not lead to
            // a palette file but to the 16-bit one.
            EXPECT_EQ(bmpBytes(device, c.depth), bmpBytes(converted, 24))
                << "depth " << c.depth << " width " << width;
        }
    }
}

TEST(BmpWriter, PaddingAndUnusedBytes_AreWrittenAsZero) {
    for (PixelFormat format :
         {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits15,
          PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32}) {
        SCOPED_TRACE(formatCode(format));
        Bitmap bitmap = fixtureIn(format);
        const Bitmap clean = bitmap;
        const int bits = bitsPerPixel(format);
        const std::size_t usedBits = std::size_t(5 * bits);
        // Soil every bit the picture does not use: row tails, 15-bit top bits, 32-bit X.
        for (int y = 0; y < 3; ++y) {
            std::uint8_t* row = bitmap.scanLine(y);
            // A row that ends inside a byte has its low bits unused. At 4 bits, 20 bits are used,
            // so byte 2 gets 0x0F; at 1 bit, 5 are used, so byte 0 gets 0x07. OR leaves the
            // picture's own bits as they are.
            if (usedBits % 8)
                row[usedBits / 8] |= std::uint8_t(0xFF >> (usedBits % 8));
            // This starts at the first byte without any picture bits, such as byte 5 of an 8-bit
            // row, and runs to the end of the stride.
            for (std::size_t i = (usedBits + 7) / 8; i < bitmap.stride(); ++i)
                row[i] = 0xA5;
            for (int x = 0; x < 5; ++x) {
                // The unused top bit of a 5-5-5 pixel sits in its second byte, since pixels are
                // stored low byte first.
                if (format == PixelFormat::Bits15)
                    row[x * 2 + 1] |= 0x80;
                if (format == PixelFormat::Bits32)
                    row[x * 4 + 3] = 0xA5;
            }
        }
        Bitmap reference = clean;
        if (format == PixelFormat::Bits32) // a clean 32-bit row may hold any X byte
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    reference.scanLine(y)[x * 4 + 3] = 0;
        const std::vector<std::uint8_t> soiled = bmpBytes(bitmap, 24);
        const std::vector<std::uint8_t> expected = bmpBytes(reference, 24);
        EXPECT_EQ(soiled, expected);
        if (format == PixelFormat::Bits32) {
            // 32-bit rows have no padding, so from the start of the pixels every fourth byte is
            // the unused one. Checking it directly rules out that both files share the same
            // nonzero value.
            const std::size_t start = u32(soiled, 10);
            for (std::size_t i = start + 3; i < soiled.size(); i += 4)
                EXPECT_EQ(soiled[i], 0) << "byte " << i;
        }
    }
}

TEST(BmpWriter, RowsAreStoredBottomUp) {
    // 24-bit rows of the 5-pixel fixture are 16 bytes: the first stored row is the bottom.
    const std::vector<std::uint8_t> f = bmpBytes(fixtureIn(PixelFormat::Bits24), 24);
    const std::size_t start = u32(f, 10);
    // The row here counts stored rows, so 0 is the bottom of the picture and 2 its top. The bytes
    // lie as blue, green, red and are turned round for rgb().
    auto bgrAt = [&](std::size_t row, int x) {
        return rgb(f[start + row * 16 + x * 3 + 2], f[start + row * 16 + x * 3 + 1],
                   f[start + row * 16 + x * 3]);
    };
    EXPECT_EQ(bgrAt(0, 0), test::kWhite);
    EXPECT_EQ(bgrAt(0, 4), kSilver);
    EXPECT_EQ(bgrAt(2, 0), test::kRed);
    EXPECT_EQ(bgrAt(2, 2), test::kBlue);
}

TEST(BmpWriter, LargePicture_SpanningSeveralChunks_ReadsBackExactly) {
    // 24-bit rows of 3003 bytes (+1 padding), 4.2 MB in all: more than one 4 MiB chunk.
    // Every pixel has a colour of its own, so no row or column can stand in for another.
    Bitmap bitmap(1001, 1400);
    // Red and green take the low bytes of x and y, and blue packs what is left: x / 256 in the low
    // half and y / 256 in the high half. Pixel (1000, 1399) becomes 232, 119 and 0x53.
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, rgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4)));
    EXPECT_TRUE(decodesTo(bmpBytes(bitmap, 24), bitmap, 0));
}

TEST(BmpWriter, EmptyBitmap_WritesNothing) {
    // A picture without pixels gives no bytes at all, not even a header, and that also holds when
    // just one side is zero.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{4, 0}}) {
        Bitmap bitmap;
        bitmap.setSize(w, h);
        EXPECT_TRUE(bmpBytes(bitmap, 24).empty()) << w << "x" << h;
    }
}

TEST(BmpWriter, SaveBmpFile_UsesTheDisplaysDepthAndWritesTheFile) {
    QTemporaryDir dir;
    const Bitmap device = makeFixture();
    for (int depth : {24, 16}) {
        const QString path = dir.filePath(QStringLiteral("d%1.bmp").arg(depth));
        saveBmpFile(device, path, depth);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const std::vector<std::uint8_t> written(bytes.begin(), bytes.end());
        EXPECT_EQ(written, bmpBytes(device, depth)) << "depth " << depth;
    }
}

} // namespace
} // namespace velamo
