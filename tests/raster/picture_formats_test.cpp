// The table of picture formats and the BMP header parser, read as Qt's reader reads them.
#include "raster/bmp_header.h"
#include "raster/picture_formats.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

TEST(PictureFormats, NamesAliasesAndParametersFindOneFormat) {
    const struct {
        const char* type;
        bool known;
        PictureKind kind;
    } cases[] = {
        {"image/png", true, PictureKind::Png},
        {"IMAGE/PNG; charset=x", true, PictureKind::Png},
        {"image/jpg", true, PictureKind::Jpeg},
        {"image/x-MS-bmp", true, PictureKind::Bmp},
        {"image/x-portable-anymap", true, PictureKind::Netpbm},
        {"image/svg+xml", true, PictureKind::Svg},
        {"image/webp", false, PictureKind::Png},
        {"text/plain", false, PictureKind::Png},
    };
    for (const auto& c : cases) {
        const PictureFormat* format = pictureFormatOfType(c.type);
        ASSERT_EQ(format != nullptr, c.known) << c.type;
        if (format) {
            EXPECT_EQ(format->kind, c.kind) << c.type;
        }
    }
    EXPECT_EQ(pictureFormatOfType("image/png")->fidelity, Fidelity::Lossless);
    EXPECT_EQ(pictureFormatOfType("image/jpeg")->fidelity, Fidelity::Lossy);
    EXPECT_EQ(pictureFormatOfType("image/x-portable-graymap")->fidelity, Fidelity::Unsure);
}

TEST(PictureFormats, NetpbmSignaturesRunFromP1ToP7) {
    for (const char* bytes : {"P1 ", "P6 ", "P7 "})
        EXPECT_NE(pictureFormatOfBytes(ByteReader::of(bytes)), nullptr) << bytes;
    for (const char* bytes : {"P0 ", "P8 ", "Px "})
        EXPECT_EQ(pictureFormatOfBytes(ByteReader::of(bytes)), nullptr) << bytes;
}

QByteArray bmpHead(std::uint32_t headerSize, std::uint32_t width, std::uint32_t height) {
    QByteArray b(14 + 40, '\0');
    auto put = [&](int at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 1234, 4);
    put(10, 54, 4);
    put(14, headerSize, 4);
    const int field = headerSize == 12 ? 2 : 4;
    put(18, width, field);
    put(18 + field, height, field);
    return b;
}

// Before: the clipboard's size check read the core header's height unsigned, the cut-off
// check signed.
TEST(BmpHeader, HeightsAreSignedInBothHeaderKinds) {
    const struct {
        const char* name;
        std::uint32_t headerSize, width, height;
        std::int64_t readWidth, readHeight;
    } cases[] = {
        {"core, bottom-up", 12, 6, 5, 6, 5},
        {"core, top-down", 12, 6, 0xFFFB, 6, -5},
        {"info, top-down", 40, 6, 0xFFFFFFFB, 6, -5},
        {"info, bottom-up", 40, 3000, 2000, 3000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = bmpHead(c.headerSize, c.width, c.height);
        const std::optional<BmpHeader> h = readBmpSize(ByteReader::of(bytes));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->width, c.readWidth);
        EXPECT_EQ(h->height, c.readHeight);
        EXPECT_EQ(h->rows(), std::uint64_t(std::abs(c.readHeight)));
        EXPECT_EQ(h->fileSize, 1234u);
    }
    EXPECT_FALSE(readBmpSize(ByteReader::of(bmpHead(16, 6, 5)))) << "no header Qt reads";
    EXPECT_FALSE(readBmpSize(ByteReader::of(bmpHead(40, 6, 5).left(25))));
    EXPECT_FALSE(readBmpHeader(ByteReader::of(bmpHead(40, 6, 5).left(40)))) << "info cut";
}

} // namespace
} // namespace velamo
