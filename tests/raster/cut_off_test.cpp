// Pictures whose data ends before their pixels do are refused in every format Qt reads,
// wherever the data stops, and the picture held before stays; whole pictures still load.
#include "raster/cut_off.h"
#include "raster/error.h"
#include "raster/picture.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velamo {
namespace {

using namespace velamo::test;

constexpr int kWidth = 13, kHeight = 7;

// Every pixel its own colour, so that no row or column repeats another.
QImage sample(QImage::Format format = QImage::Format_RGB32) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(19 * x, 36 * y, (x * y * 7) & 255));
    return image.convertToFormat(format);
}

QByteArray written(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

void putLe(QByteArray& bytes, int at, quint32 value, int size) {
    for (int k = 0; k < size; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xFF);
}

// A BMP file of the sample's size with an info header of headerSize bytes (12 for the
// OS/2 core header), a palette of paletteSize entries (masks count as extra) and the given
// pixel bytes.
QByteArray bmp(int bits, quint32 compression, int paletteSize, const QByteArray& pixels,
               int headerSize = 40, int height = kHeight, QByteArray extra = {}) {
    const int entry = headerSize == 12 ? 3 : 4;
    QByteArray palette;
    for (int i = 0; i < paletteSize; ++i)
        palette.append(QByteArray(1, char(17 * i)).repeated(entry));
    QByteArray file(14 + headerSize, '\0');
    const int offset = 14 + headerSize + int(extra.size()) + int(palette.size());
    file[0] = 'B';
    file[1] = 'M';
    putLe(file, 2, quint32(offset + pixels.size()), 4);
    putLe(file, 10, quint32(offset), 4);
    putLe(file, 14, quint32(headerSize), 4);
    if (headerSize == 12) {
        putLe(file, 18, kWidth, 2);
        putLe(file, 20, quint32(height), 2);
        putLe(file, 22, 1, 2);
        putLe(file, 24, quint32(bits), 2);
    } else {
        putLe(file, 18, kWidth, 4);
        putLe(file, 22, quint32(height), 4);
        putLe(file, 26, 1, 2);
        putLe(file, 28, quint32(bits), 2);
        putLe(file, 30, compression, 4);
    }
    return file + extra + palette + pixels;
}

// Uncompressed rows of the sample's size: every byte different from its neighbours.
QByteArray rows(int bits) {
    const int stride = (kWidth * bits + 31) / 32 * 4;
    QByteArray pixels(stride * kHeight, '\0');
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i * 37) & 0x0F);
    return pixels;
}

// RLE rows: five pixels given one by one, a run of eight, the end of the line; the end of
// the bitmap after the last row unless the stream stops after endRow rows.
QByteArray rle(bool four, int endRow = kHeight) {
    QByteArray codes;
    for (int y = 0; y < endRow; ++y) {
        codes.append("\x00\x05", 2);
        codes.append(four ? QByteArray("\x12\x34\x50\x00", 4)
                          : QByteArray("\x01\x02\x03\x04\x05\x00", 6));
        codes.append(char(8)).append(char(four ? 0x67 : 7));
        codes.append("\x00\x00", 2);
    }
    codes.append("\x00\x01", 2);
    return codes;
}

// A GIF of the sample's size in four colours, each frame preceded by a graphic control
// extension. The codes stay three bits wide: a clear code after every second pixel keeps
// the table from growing.
QByteArray gif(int frames = 1) {
    QByteArray file("GIF89a");
    QByteArray screen(7, '\0');
    putLe(screen, 0, kWidth, 2);
    putLe(screen, 2, kHeight, 2);
    screen[4] = char(0x81); // global table of four colours
    file += screen + QByteArray("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x20\x40\x60", 12);
    for (int f = 0; f < frames; ++f) {
        file += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        QByteArray descriptor(10, '\0');
        descriptor[0] = 0x2C;
        putLe(descriptor, 5, kWidth, 2);
        putLe(descriptor, 7, kHeight, 2);
        file += descriptor + QByteArray(1, 2); // LZW minimum code size
        std::vector<int> codes;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (i % 2 == 0)
                codes.push_back(4);
            codes.push_back((i * 3 + f) % 4);
        }
        codes.push_back(5);
        QByteArray data;
        quint32 bitBuffer = 0;
        int bitCount = 0;
        for (int code : codes) {
            bitBuffer |= quint32(code) << bitCount;
            bitCount += 3;
            for (; bitCount >= 8; bitCount -= 8, bitBuffer >>= 8)
                data.append(char(bitBuffer & 0xFF));
        }
        if (bitCount > 0)
            data.append(char(bitBuffer & 0xFF));
        for (int at = 0; at < data.size(); at += 20) { // short sub-blocks, several of them
            const QByteArray block = data.mid(at, 20);
            file += char(block.size()) + block;
        }
        file += '\0';
    }
    return file + ';';
}

struct Cut {
    const char* where;
    qsizetype length;
};

struct Case {
    std::string name;
    const char* mime;
    QByteArray whole;
    std::vector<Cut> cuts;
};

// Cuts inside the header, the palette (when there is one, from paletteStart), the pixels
// (from pixelStart) and one byte before pixelEnd, the end of the last byte that carries
// pixels (the file's end unless given).
std::vector<Cut> cutsOf(const QByteArray& whole, qsizetype header, qsizetype paletteStart,
                        qsizetype pixelStart, qsizetype pixelEnd = -1) {
    if (pixelEnd < 0)
        pixelEnd = whole.size();
    std::vector<Cut> cuts{{"inside the header", header}};
    if (paletteStart >= 0)
        cuts.push_back({"inside the palette", paletteStart + 5});
    cuts.push_back({"inside the pixels", (pixelStart + pixelEnd) / 2});
    cuts.push_back({"one byte short", pixelEnd - 1});
    return cuts;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    const auto add = [&](std::string name, const char* mime, const QByteArray& whole,
                         qsizetype header, qsizetype paletteStart, qsizetype pixelStart,
                         qsizetype pixelEnd = -1) {
        all.push_back({std::move(name), mime, whole,
                       cutsOf(whole, header, paletteStart, pixelStart, pixelEnd)});
    };
    // BMP: Qt's own files, then what Qt does not write.
    for (const auto& [name, format] : {std::pair{"bmp 24-bit", QImage::Format_RGB888},
                                       {"bmp 32-bit", QImage::Format_ARGB32},
                                       {"bmp 8-bit", QImage::Format_Indexed8},
                                       {"bmp 1-bit", QImage::Format_Mono}}) {
        const QByteArray whole = written(sample(format), "bmp");
        const int bits = QImage(sample(format)).depth() >= 24 ? 0 : 1;
        const qsizetype pixelStart = qsizetype(quint8(whole[10])) | qsizetype(quint8(whole[11]))
                                                                        << 8;
        add(name, "image/bmp", whole, 30, bits ? 54 : -1, pixelStart);
    }
    add("bmp 4-bit", "image/bmp", bmp(4, 0, 16, rows(4)), 30, 54, 54 + 64);
    add("bmp 16-bit bitfields", "image/bmp",
        bmp(16, 3, 0, rows(16), 40, kHeight, QByteArray("\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12)),
        30, -1, 66);
    add("bmp OS/2 8-bit", "image/bmp", bmp(8, 0, 256, rows(8), 12), 20, 26, 26 + 768);
    // The last row's run is the last code that carries pixels.
    const QByteArray rle8 = bmp(8, 1, 256, rle(false)), rle4 = bmp(4, 2, 16, rle(true));
    add("bmp RLE8", "image/bmp", rle8, 30, 54, 54 + 1024, rle8.size() - 4);
    add("bmp RLE4", "image/bmp", rle4, 30, 54, 54 + 64, rle4.size() - 4);
    // JPEG, baseline and progressive; the end-of-image marker closes the pixels.
    for (bool progressive : {false, true}) {
        const QByteArray whole = written(sample(), "jpeg", progressive);
        add(progressive ? "jpeg progressive" : "jpeg baseline", "image/jpeg", whole, 40, -1,
            whole.indexOf("\xFF\xDA"));
    }
    // The trailer carries no pixels (and some writers leave it out).
    const QByteArray still = gif(), animated = gif(2);
    add("gif", "image/gif", still, 9, 13, 13 + 12, still.size() - 1);
    // Data ending right after the first frame reads as a still picture: cut in the second.
    add("gif animated", "image/gif", animated, 9, 13, still.size() - 1, animated.size() - 1);
    for (const auto& [format, mime] : {std::pair{"ppm", "image/x-portable-pixmap"},
                                       {"pgm", "image/x-portable-graymap"},
                                       {"pbm", "image/x-portable-bitmap"}}) {
        const QByteArray whole = written(sample(), format);
        add(std::string(format) + " binary", mime, whole, 5, -1, whole.size() / 2);
    }
    const std::pair<const char*, QByteArray> plain[] = {
        {"image/x-portable-bitmap", "P1\n# plain\n13 1\n0 1 1 0 1 0 0 1 1 1 0 1 0\n"},
        {"image/x-portable-graymap", "P2 4 2 300\n0 299 1 17\n300 45 6 260\n"},
        {"image/x-portable-pixmap", "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  12 34 56\n"},
    };
    for (const auto& [mime, whole] : plain)
        add("pnm plain " + whole.left(2).toStdString(), mime, whole, 4, -1, whole.indexOf('\n', 10),
            whole.size() - 1);
    {
        const QByteArray whole = written(sample(QImage::Format_Mono), "xbm");
        add("xbm", "image/x-xbitmap", whole, 20, -1, whole.indexOf('{'),
            whole.lastIndexOf("0x") + 4);
    }
    {
        const QByteArray whole = written(sample(QImage::Format_Indexed8), "xpm");
        const qsizetype colours = whole.indexOf("\"", whole.indexOf("\"") + 1) + 1;
        add("xpm", "image/x-xpixmap", whole, 20, colours, whole.lastIndexOf("\"", -1) - 30,
            whole.lastIndexOf("\"") + 1);
    }
    for (const char* format : {"ico", "cur"}) {
        const QByteArray whole = written(sample(QImage::Format_ARGB32), format);
        add(format, "image/vnd.microsoft.icon", whole, 12, -1, 22 + 40);
    }
    {
        const QByteArray whole = written(sample(), "png");
        // The compressed data ends before its checksum, the chunk's CRC and the end chunk.
        add("png", "image/png", whole, 20, -1, whole.indexOf("IDAT") + 4, whole.size() - 20);
    }
    return all;
}

TEST(CutOffPictures, EveryFormatWhereverTheDataEnds_IsRefusedAndTheOldPictureStays) {
    for (const Case& c : cases()) {
        Picture whole;
        ASSERT_NO_THROW(whole.loadFromClipboardFormat(c.mime, c.whole)) << c.name;
        EXPECT_GT(whole.width(), 0) << c.name;
        EXPECT_FALSE(isCutOff(c.whole)) << c.name;
        for (const Cut& cut : c.cuts) {
            Picture picture;
            picture.assign(makeF());
            EXPECT_THROW(picture.loadFromClipboardFormat(c.mime, c.whole.left(cut.length)), Error)
                << c.name << ", " << cut.where << " (" << cut.length << " of " << c.whole.size()
                << " bytes)";
            EXPECT_TRUE(sameColours(picture.bitmap(), makeF())) << c.name << ", " << cut.where;
        }
    }
}

TEST(CutOffPictures, WholePicturesOfUnusualLayout_AreNotCutOff) {
    const QByteArray jpeg = written(sample(), "jpeg");
    QByteArray gap = bmp(24, 0, 0, rows(24));
    gap.insert(54, QByteArray(10, '\x55')); // pixels start later than the header ends
    putLe(gap, 10, 64, 4);
    const struct {
        const char* name;
        const char* mime;
        QByteArray bytes;
    } cases[] = {
        {"bmp top-down", "image/bmp", bmp(24, 0, 0, rows(24), 40, -kHeight)},
        {"bmp pixels after a gap", "image/bmp", gap},
        {"bmp RLE8 ending its rows early", "image/bmp", bmp(8, 1, 256, rle(false, 3))},
        {"bmp RLE4 ending its rows early", "image/bmp", bmp(4, 2, 16, rle(true, 2))},
        {"jpeg followed by other bytes", "image/jpeg", jpeg + QByteArray(40, '\xFF') + "tail"},
        {"gif without its trailer", "image/gif", gif().chopped(1)},
        {"pgm with comments in its header", "image/x-portable-graymap",
         "P2 # a\n2 # b\n1 # c\n9 # d\n1 9\n"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(isCutOff(c.bytes)) << c.name;
        Picture picture;
        EXPECT_NO_THROW(picture.loadFromClipboardFormat(c.mime, c.bytes)) << c.name;
    }
}

TEST(CutOffPictures, HugeHeaderOverFewBytes_IsRefusedFromTheHeaderAlone) {
    // 154 bytes whose header claims 16384 x 8192 at 24 bits (the largest picture taken):
    // refused without the 512 MB its pixels would need.
    QByteArray huge = bmp(24, 0, 0, QByteArray(100, '\x40'));
    putLe(huge, 18, 16384, 4);
    putLe(huge, 22, 8192, 4);
    ASSERT_EQ(huge.size(), 154);
    EXPECT_TRUE(isCutOff(huge));
    Picture picture;
    try {
        picture.loadFromClipboardFormat("image/bmp", huge);
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Resim eksik")))
            << e.message().toStdString();
    }

    // Sizes whose products overflow 64 bits are cut off too, not wrapped around.
    QByteArray widest = bmp(32, 0, 0, QByteArray(100, '\x40'));
    putLe(widest, 18, 0x7FFFFFFF, 4);
    putLe(widest, 22, 0x7FFFFFFF, 4);
    putLe(widest, 28, 0xFFFF, 2);
    // A PNG whose header claims the same, cut in its image data.
    QByteArray png = written(sample(), "png");
    png = png.left(png.indexOf("IDAT") + 20);
    putLe(png, 16, 0x00400000, 4); // 16384, big-endian
    putLe(png, 20, 0x00200000, 4); // 8192
    EXPECT_TRUE(isCutOff(png));

    const QByteArray hostile[] = {
        "/* XPM */\nstatic char *a[] = {\n\"16384 8192 1 1\",\n\"a c #FF0000\",\n\"aaaa",
        widest,
        "P6 4294967295 4294967295 65535\n123",
        "P3 4294967295 4294967295 255\n1 2 3",
        "#define a_width 4294967295\n#define a_height 4294967295\nstatic char a_bits[] = {0x01,",
    };
    for (const QByteArray& bytes : hostile)
        EXPECT_TRUE(isCutOff(bytes)) << bytes.left(20).toStdString();
}

} // namespace
} // namespace velamo
