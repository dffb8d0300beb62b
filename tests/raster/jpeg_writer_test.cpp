#include "raster/jpeg_writer.h"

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

Bytes jpegBytes(const Bitmap& bitmap) {
    MemorySink sink;
    writeJpeg(bitmap, sink);
    return sink.bytes();
}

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

using test::FailingSink;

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

} // namespace
} // namespace velamo
