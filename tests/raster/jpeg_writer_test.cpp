#include "raster/jpeg_writer.h"

#include "raster/jpeg_scan_join.h"

#include "support/failing_sink.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <map>
#include <vector>

namespace velamo {
namespace {

using test::FailingSink;
using Bytes = std::vector<std::uint8_t>;

// Odd sizes across several 16x16 blocks, every pixel its own colour.
Bitmap fixtureIn(PixelFormat format, int width = 37, int height = 23) {
    Bitmap b = test::makeCoordinateBitmap(width, height);
    b.setPixelFormat(format);
    return b;
}

// Noise compresses badly, so the file spans several of the writer's 64 KiB chunks.
Bitmap makeNoise(int width, int height) {
    Bitmap b(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            b.setPixel(x, y, state >> 8);
        }
    return b;
}

Bytes jpegBytes(const Bitmap& bitmap, const JpegThreads& threads = {}) {
    MemorySink sink;
    writeJpeg(bitmap, sink, threads);
    return sink.bytes();
}

constexpr JpegThreads kOneThread{1, 0};

// What libjpeg itself makes of the bitmap's colours (read pixel by pixel) with the
// settings the files are meant to have.
Bytes referenceJpeg(const Bitmap& bitmap) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(bitmap.width());
    cinfo.image_height = JDIMENSION(bitmap.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(bitmap.width()) * 3);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const Colour c = bitmap.pixel(x, y);
            row[std::size_t(x) * 3 + 0] = JSAMPLE(redOf(c));
            row[std::size_t(x) * 3 + 1] = JSAMPLE(greenOf(c));
            row[std::size_t(x) * 3 + 2] = JSAMPLE(blueOf(c));
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The markers before the scan data: code -> segments (payload without the length).
std::multimap<int, Bytes> markersOf(const Bytes& f) {
    std::multimap<int, Bytes> markers;
    std::size_t at = 2;
    while (at + 4 <= f.size() && f[at] == 0xFF) {
        const int code = f[at + 1];
        const std::size_t length = (std::size_t(f[at + 2]) << 8) | f[at + 3];
        markers.emplace(code, Bytes(f.begin() + long(at + 4), f.begin() + long(at + 2 + length)));
        if (code == 0xDA)
            break;
        at += 2 + length;
    }
    return markers;
}

// Zig-zag position -> natural (row-major) position of the 8x8 block.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example tables of the JPEG standard (Annex K), natural order.
constexpr int kLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Quality 90 scales the tables by 20 %.
Bytes quality90Table(int id, const int (&table)[64]) {
    Bytes segment{std::uint8_t(id)};
    for (int i = 0; i < 64; ++i)
        segment.push_back(std::uint8_t(std::clamp((table[kZigzag[i]] * 20 + 50) / 100, 1, 255)));
    return segment;
}

TEST(JpegWriter, Headers_AreBaselineJfif101AtQuality90With420Sampling) {
    // A 1-bit or 8-bit picture still gives a colour file.
    for (PixelFormat format : {PixelFormat::Device, PixelFormat::Bits1, PixelFormat::Bits8}) {
        SCOPED_TRACE(formatCode(format));
        const Bytes f = jpegBytes(fixtureIn(format));
        ASSERT_GE(f.size(), 4u);
        EXPECT_EQ(f[0], 0xFF);
        EXPECT_EQ(f[1], 0xD8);
        EXPECT_EQ(f[2], 0xFF);
        EXPECT_EQ(f[3], 0xE0) << "JFIF APP0 first";
        EXPECT_EQ(f[f.size() - 2], 0xFF);
        EXPECT_EQ(f[f.size() - 1], 0xD9);

        const auto markers = markersOf(f);
        ASSERT_EQ(markers.count(0xE0), 1u);
        // "JFIF\0", version 1.01, units 0, density 1:1, no thumbnail.
        const Bytes jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        EXPECT_EQ(markers.find(0xE0)->second, jfif);

        ASSERT_EQ(markers.count(0xC0), 1u) << "baseline SOF0";
        for (int progressiveOrOther : {0xC1, 0xC2, 0xC3, 0xC9, 0xCA})
            EXPECT_EQ(markers.count(progressiveOrOther), 0u) << std::hex << progressiveOrOther;
        // Precision 8, height 23, width 37, Y 2x2 with table 0, Cb and Cr 1x1 with table 1.
        const Bytes sof = {8, 0, 23, 0, 37, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
        EXPECT_EQ(markers.find(0xC0)->second, sof);

        std::vector<Bytes> tables;
        for (auto [it, end] = markers.equal_range(0xDB); it != end; ++it)
            tables.push_back(it->second);
        const Bytes both = [] {
            Bytes b = quality90Table(0, kLuminance);
            const Bytes c = quality90Table(1, kChrominance);
            b.insert(b.end(), c.begin(), c.end());
            return b;
        }();
        const std::vector<Bytes> separate = {quality90Table(0, kLuminance),
                                             quality90Table(1, kChrominance)};
        EXPECT_TRUE(tables == separate || tables == std::vector<Bytes>{both});

        EXPECT_EQ(markers.count(0xDD), 0u) << "no restart interval";
        // The standard luminance DC table (not optimised): counts 0 1 5 1 1 1 1 1 1.
        bool standardDc = false;
        for (auto [it, end] = markers.equal_range(0xC4); it != end; ++it)
            if (it->second.size() >= 17 && it->second[0] == 0x00)
                standardDc = Bytes(it->second.begin() + 1, it->second.begin() + 17) ==
                             Bytes{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(standardDc);
    }
}

TEST(JpegWriter, EveryFormat_SameBytesAsLibjpegOnTheBitmapsColours) {
    for (PixelFormat format : test::kAllFormats) {
        const Bitmap bitmap = fixtureIn(format);
        EXPECT_EQ(jpegBytes(bitmap), referenceJpeg(bitmap)) << "format " << formatCode(format);
    }
}

TEST(JpegWriter, RgbRows_GiveEachPixelsColourInEveryFormatAndWidth) {
    // Widths around the four-pixel steps of the fast path, and its tail.
    for (PixelFormat format : test::kAllFormats)
        for (int width : {1, 3, 4, 5, 6, 7, 8, 9, 13}) {
            const Bitmap bitmap = fixtureIn(format, width, 3);
            const RgbRows rows(bitmap);
            std::vector<std::uint8_t> row(std::size_t(width) * 3); // exactly: overruns show
            for (int y = 0; y < 3; ++y) {
                rows.read(y, row.data());
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = &row[std::size_t(x) * 3];
                    EXPECT_EQ(rgb(p[0], p[1], p[2]), bitmap.pixel(x, y))
                        << "format " << formatCode(format) << " width " << width << " at " << x
                        << "," << y;
                }
            }
        }
}

TEST(JpegWriter, DecodedPicture_IsCloseToTheSourceAndTheRightWayRound) {
    // Six 16x16 blocks of flat colour, 3 across and 2 down.
    const Colour colours[2][3] = {{test::kRed, test::kGreen, test::kBlue},
                                  {test::kWhite, test::kBlack, 0x00FFFF}};
    Bitmap bitmap(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            bitmap.setPixel(x, y, colours[y / 16][x / 16]);

    QTemporaryDir dir;
    const QString path = dir.filePath("blocks.jpg");
    saveJpegFile(bitmap, path);
    QProcess djpeg;
    djpeg.start("djpeg", {"-ppm", path});
    ASSERT_TRUE(djpeg.waitForFinished(30000));
    const QByteArray ppm = djpeg.readAllStandardOutput();
    const QByteArray header = "P6\n48 32\n255\n";
    ASSERT_TRUE(ppm.startsWith(header)) << ppm.left(20).toStdString();
    ASSERT_EQ(ppm.size(), header.size() + 48 * 32 * 3);
    const auto* rgb = reinterpret_cast<const std::uint8_t*>(ppm.constData() + header.size());
    // Inside each block, away from its edges where chroma subsampling blends neighbours.
    for (int y = 4; y < 32; y += 16)
        for (int x = 4; x < 48; x += 16)
            for (int dy = 0; dy < 8; dy += 7)
                for (int dx = 0; dx < 8; dx += 7) {
                    const std::uint8_t* p = rgb + ((y + dy) * 48 + x + dx) * 3;
                    const Colour want = colours[(y + dy) / 16][(x + dx) / 16];
                    EXPECT_NEAR(p[0], redOf(want), 8) << x + dx << "," << y + dy;
                    EXPECT_NEAR(p[1], greenOf(want), 8) << x + dx << "," << y + dy;
                    EXPECT_NEAR(p[2], blueOf(want), 8) << x + dx << "," << y + dy;
                }
}

TEST(JpegWriter, EmptyBitmap_GivesEmptyFile) {
    QTemporaryDir dir;
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{5, 0}}) {
        Bitmap bitmap;
        bitmap.setSize(w, h);
        EXPECT_TRUE(jpegBytes(bitmap).empty());
        const QString path = dir.filePath(QStringLiteral("empty%1.jpg").arg(w));
        saveJpegFile(bitmap, path);
        QFile f(path);
        ASSERT_TRUE(f.exists());
        EXPECT_EQ(f.size(), 0);
    }
}

TEST(JpegWriter, SaveJpegFile_WritesTheEncodedBytes) {
    QTemporaryDir dir;
    const Bitmap bitmap = makeNoise(400, 300);
    saveJpegFile(bitmap, dir.filePath("big.jpg"));
    QFile f(dir.filePath("big.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), referenceJpeg(bitmap));
}

TEST(JpegWriter, SinkFailure_ComesThroughAsTheSinksOwnError) {
    const Bitmap bitmap = makeNoise(400, 300);
    const std::size_t full = jpegBytes(bitmap).size();
    ASSERT_GT(full, 64u * 1024) << "the picture must fill more than one chunk";
    // Fails in the first chunk, and at the final flush.
    for (std::size_t limit : {std::size_t(0), full - 1}) {
        FailingSink sink(limit);
        EXPECT_THROW(writeJpeg(bitmap, sink), FailingSink::Full) << "limit " << limit;
    }
}

TEST(JpegWriter, EncoderError_BecomesAnErrorWithLibjpegsReason) {
    const Bitmap tooWide(70000, 1); // past libjpeg's 65500-pixel limit
    MemorySink sink;
    try {
        writeJpeg(tooWide, sink);
        FAIL() << "no error";
    } catch (const FailingSink::Full&) {
        FAIL() << "wrong error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("65500")) << e.what();
    }
}

Bitmap makeGradient(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, rgb(x * 255 / width, y * 255 / height, (x + 2 * y) & 255));
    return b;
}

Bitmap makeFlat(int width, int height) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, 0x3080C0);
    return b;
}

struct Content {
    const char* name;
    Bitmap (*make)(int, int);
};
const Content kContents[] = {
    {"noise", makeNoise},
    {"gradient", makeGradient},
    {"flat", makeFlat},
    {"coordinates", test::makeCoordinateBitmap},
};

TEST(JpegWriter, Strips_GiveTheOneThreadFileByteForByte) {
    // 64x96 is 6 MCU rows (3 strips of 32 rows, 2 of 48), 64x100 has a short last strip;
    // then an odd width, a tall narrow picture and a wide short one (2 MCU rows).
    const std::pair<int, int> sizes[] = {{1, 1},   {7, 5},    {16, 16}, {17, 33}, {640, 480},
                                         {64, 96}, {64, 100}, {33, 64}, {8, 700}, {900, 20}};
    for (const Content& content : kContents)
        for (const auto& [w, h] : sizes) {
            const Bitmap bitmap = content.make(w, h);
            const Bytes whole = jpegBytes(bitmap, kOneThread);
            for (int strips : {2, 3, 8}) {
                SCOPED_TRACE(testing::Message() << content.name << " " << w << "x" << h << ", "
                                                << strips << " strips");
                EXPECT_TRUE(jpegBytes(bitmap, {strips, 0}) == whole);
            }
        }
}

TEST(JpegWriter, LargePicture_SameFileOnEveryThreadCountAsLibjpegOnItsColours) {
    // Past the threshold, so also split by default.
    for (const Content& content : kContents) {
        SCOPED_TRACE(content.name);
        const Bitmap bitmap = content.make(1283, 1001);
        const Bytes reference = referenceJpeg(bitmap);
        EXPECT_TRUE(jpegBytes(bitmap) == reference);
        for (int strips : {1, 2, 3, 8})
            EXPECT_TRUE(jpegBytes(bitmap, {strips}) == reference) << strips << " strips";
    }
    // Other pixel formats go through R, G, B rows.
    for (PixelFormat format : {PixelFormat::Bits24, PixelFormat::Bits8}) {
        Bitmap bitmap = makeNoise(1200, 900);
        bitmap.setPixelFormat(format);
        EXPECT_TRUE(jpegBytes(bitmap) == referenceJpeg(bitmap)) << formatCode(format);
    }
}

// The rows [top, top + height) as a bitmap of their own.
Bitmap rowsOf(const Bitmap& bitmap, int top, int height) {
    Bitmap part = Bitmap::unwritten(bitmap.width(), height);
    for (int y = 0; y < height; ++y)
        std::copy_n(bitmap.scanLine(top + y), std::size_t(bitmap.width()) * 4, part.scanLine(y));
    return part;
}

std::optional<jpeg::StripScan> stripOf(const Bitmap& bitmap, int top, int height) {
    return jpeg::readStrip(jpegBytes(rowsOf(bitmap, top, height), kOneThread), bitmap.width(),
                           height);
}

TEST(JpegScanJoin, JoinedStrips_AreTheWholePicturesFile) {
    // Strips of 16, 48 and 37 rows, the last one not a whole MCU row.
    for (const Content& content : kContents) {
        SCOPED_TRACE(content.name);
        const Bitmap bitmap = content.make(77, 101);
        jpeg::ScanJoiner joiner(101);
        for (const auto& [top, height] : {std::pair{0, 16}, {16, 48}, {64, 37}}) {
            const std::optional<jpeg::StripScan> strip = stripOf(bitmap, top, height);
            ASSERT_TRUE(strip) << top;
            ASSERT_TRUE(joiner.add(*strip)) << top;
        }
        EXPECT_TRUE(joiner.finish() == jpegBytes(bitmap, kOneThread));
    }
}

TEST(JpegScanJoin, StripsThatCannotBeJoinedAreRefused) {
    const Bitmap bitmap = makeNoise(64, 48);
    const Bytes file = jpegBytes(bitmap, kOneThread);
    ASSERT_TRUE(jpeg::readStrip(file, 64, 48));
    const std::size_t dataStart = [&] {
        std::size_t at = 2;
        while (!(file[at] == 0xFF && file[at + 1] == 0xDA))
            at += 2 + ((std::size_t(file[at + 2]) << 8) | file[at + 3]);
        return at + 2 + ((std::size_t(file[at + 2]) << 8) | file[at + 3]);
    }();
    const struct {
        const char* name;
        Bytes bytes;
        int height;
    } cases[] = {
        {"another height than the frame's", file, 47},
        {"a marker inside the data",
         [&] {
             Bytes b = file;
             b.insert(b.begin() + long(dataStart) + 100, {0xFF, 0xD0});
             return b;
         }(),
         48},
        {"data cut short",
         [&] {
             Bytes b(file.begin(), file.end() - 200);
             b.insert(b.end(), {0xFF, 0xD9});
             return b;
         }(),
         48},
        {"a byte too many",
         [&] {
             Bytes b = file;
             b.insert(b.end() - 2, 0x00);
             return b;
         }(),
         48},
        {"no end of image", Bytes(file.begin(), file.end() - 2), 48},
        {"codes that do not decode",
         [&] {
             Bytes b = file;
             std::fill(b.begin() + long(dataStart), b.begin() + long(dataStart) + 8, 0xFE);
             return b;
         }(),
         48},
        {"restart markers",
         [&] {
             Bytes b(file.begin(), file.begin() + 2);
             const Bytes dri = {0xFF, 0xDD, 0, 4, 0, 1};
             b.insert(b.end(), dri.begin(), dri.end());
             b.insert(b.end(), file.begin() + 2, file.end());
             return b;
         }(),
         48},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(jpeg::readStrip(c.bytes, 64, c.height)) << c.name;

    // A strip of another width (other tables would do the same) does not follow.
    jpeg::ScanJoiner joiner(64);
    ASSERT_TRUE(joiner.add(*jpeg::readStrip(file, 64, 48)));
    const Bitmap narrower = makeNoise(63, 16);
    EXPECT_FALSE(joiner.add(*jpeg::readStrip(jpegBytes(narrower, kOneThread), 63, 16)));
}

TEST(JpegWriter, Strips_PassOnTheSinksErrorAndLibjpegsReason) {
    const Bitmap bitmap = makeNoise(400, 300);
    const std::size_t full = jpegBytes(bitmap, kOneThread).size();
    for (std::size_t limit : {std::size_t(0), full - 1}) {
        FailingSink sink(limit);
        EXPECT_THROW(writeJpeg(bitmap, sink, {3, 0}), FailingSink::Full) << "limit " << limit;
    }
    // Too wide fails in every strip, too high only in the whole picture.
    for (const auto& [w, h] : {std::pair{70000, 40}, std::pair{1, 70000}}) {
        const Bitmap tooBig(w, h);
        MemorySink sink;
        try {
            writeJpeg(tooBig, sink, {2, 0});
            ADD_FAILURE() << "no error for " << w << "x" << h;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("JPEG hatası: ")) << e.what();
            EXPECT_TRUE(e.message().contains("65500")) << e.what();
        }
    }
}

} // namespace
} // namespace velamo
