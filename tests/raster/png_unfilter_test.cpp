// The vector unfiltering gives the very bytes the plain one gives, for every filter, width
// and channel count, and the fast PNG path built on it reads as Qt's reader does, down to
// the last rows of a large picture, where the device rows come closest to the raw bytes.
#include "raster/png_decoder.h"
#include "raster/png_unfilter.h"
#include "raster/qimage_bridge.h"
#include "support/fixtures.h"
#include "support/png_chunks.h"

#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace velamo {
namespace {

using namespace velamo::test;
using Bytes = std::vector<std::uint8_t>;

const int kWidths[] = {1, 2, 3, 5, 15, 16, 17, 31, 33, 64, 67, 3001};

// Random pixels; in RGBA, alpha 0, 255 and a random value in turn.
Bytes pixels(int width, int bpp, QRandomGenerator& random) {
    Bytes p(std::size_t(width) * std::size_t(bpp));
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = std::uint8_t(random.bounded(256));
    if (bpp == 4)
        for (std::size_t x = 0; x < std::size_t(width); ++x)
            p[4 * x + 3] = x % 3 == 0 ? 0 : x % 3 == 1 ? 255 : p[4 * x + 3];
    return p;
}

int paethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The encoder's side, from the PNG standard's own words: the row filtered against the row
// above, so that unfiltering has to give the row back.
Bytes filtered(int filter, int bpp, const Bytes& row, const Bytes& above) {
    Bytes out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= std::size_t(bpp) ? above[i - bpp] : 0;
        const int predicted = filter == 1   ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                              : filter == 4 ? paethOf(a, b, c)
                                            : 0;
        out[i] = std::uint8_t(row[i] - predicted);
    }
    return out;
}

// R, G, B to the device's B, G, R, X.
Bytes device(const Bytes& rgb) {
    Bytes out(rgb.size() / 3 * 4);
    for (std::size_t x = 0; x < rgb.size() / 3; ++x) {
        out[4 * x] = rgb[3 * x + 2];
        out[4 * x + 1] = rgb[3 * x + 1];
        out[4 * x + 2] = rgb[3 * x];
        out[4 * x + 3] = 0xFF;
    }
    return out;
}

TEST(PngUnfilter, VectorRows_GiveThePlainRowsForEveryFilterAndWidth) {
    if (!hasVectorUnfilter())
        GTEST_SKIP() << "no SSE4.1 on this processor";
    QRandomGenerator random(41);
    for (const int width : kWidths) {
        for (const int bpp : {3, 4}) {
            for (int filter = 0; filter <= 4; ++filter) {
                for (const bool firstRow : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << width << " pixels, " << bpp << " channels, filter " << filter
                                 << (firstRow ? ", first row" : ""));
                    const std::size_t n = std::size_t(width) * std::size_t(bpp);
                    const Bytes above = firstRow ? Bytes(n, 0) : pixels(width, bpp, random);
                    const Bytes row = pixels(width, bpp, random);
                    const Bytes in = filtered(filter, bpp, row, above);
                    Bytes plain(n);
                    ASSERT_TRUE(unfilterRow(filter, bpp, in.data(), above.data(), plain.data(), n));
                    EXPECT_EQ(plain, row);
                    Bytes vector(std::size_t(width) * 4);
                    if (bpp == 4) {
                        ASSERT_TRUE(unfilterRgbaRowVector(filter, in.data(), above.data(),
                                                          vector.data(), width));
                        EXPECT_EQ(vector, row);
                    } else {
                        const Bytes deviceAbove =
                            firstRow ? Bytes(vector.size(), 0) : device(above);
                        ASSERT_TRUE(unfilterRgbToDeviceVector(filter, in.data(), deviceAbove.data(),
                                                              vector.data(), width));
                        EXPECT_EQ(vector, device(row));
                    }
                }
            }
        }
    }
}

TEST(PngUnfilter, RgbRowPairs_GiveTheRowsOneAtATime) {
    if (!hasVectorUnfilter())
        GTEST_SKIP() << "no SSE4.1 on this processor";
    QRandomGenerator random(42);
    for (const int width : kWidths) {
        for (const int filter : {3, 4}) {
            for (const int filter2 : {3, 4}) {
                SCOPED_TRACE(testing::Message()
                             << width << " pixels, filters " << filter << ", " << filter2);
                const Bytes above = pixels(width, 3, random);
                const Bytes row = pixels(width, 3, random), row2 = pixels(width, 3, random);
                const Bytes in = filtered(filter, 3, row, above),
                            in2 = filtered(filter2, 3, row2, row);
                Bytes out(std::size_t(width) * 8);
                ASSERT_TRUE(unfilterRgbPairToDeviceVector(filter, in.data(), filter2, in2.data(),
                                                          device(above).data(), out.data(), width));
                Bytes both = device(row);
                const Bytes second = device(row2);
                both.insert(both.end(), second.begin(), second.end());
                EXPECT_EQ(out, both);
            }
        }
    }
}

TEST(PngUnfilter, UnknownFilter_IsRefused) {
    const Bytes in(12, 1), above(32, 2);
    Bytes out(16);
    EXPECT_FALSE(unfilterRow(5, 3, in.data(), above.data(), out.data(), 12));
    if (hasVectorUnfilter()) {
        EXPECT_FALSE(unfilterRgbaRowVector(5, in.data(), above.data(), out.data(), 3));
        EXPECT_FALSE(unfilterRgbToDeviceVector(5, in.data(), above.data(), out.data(), 4));
        Bytes two(32);
        EXPECT_FALSE(
            unfilterRgbPairToDeviceVector(4, in.data(), 2, in.data(), above.data(), two.data(), 4));
    }
}

// Rows of random pixels, each filtered by the filter its row is given.
QByteArray filteredPicture(int width, int height, int bpp, const std::vector<int>& filters,
                           quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray rows;
    Bytes above(std::size_t(width) * std::size_t(bpp), 0);
    for (int y = 0; y < height; ++y) {
        const int filter = filters[std::size_t(y) % filters.size()];
        const Bytes row = pixels(width, bpp, random);
        const Bytes in = filtered(filter, bpp, row, above);
        rows.append(char(filter));
        rows.append(reinterpret_cast<const char*>(in.data()), qsizetype(in.size()));
        above = row;
    }
    return rows;
}

// The fastest unfiltering gives the plain code's pixels, and both Qt's reader's.
void expectQtsPixels(const QByteArray& png) {
    const QImage reference = QImage::fromData(png, "PNG");
    ASSERT_FALSE(reference.isNull());
    const std::optional<Bitmap> plain =
        decodeWholePng(png, qint64(1) << 24, nullptr, nullptr, UnfilterCode::plain);
    const std::optional<Bitmap> fastest = decodeWholePng(png, qint64(1) << 24);
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(fastest.has_value());
    EXPECT_TRUE(sameColours(*fastest, *plain));
    EXPECT_TRUE(sameColours(*plain, fromQImage(reference)));
}

TEST(PngUnfilter, PngOfEachFilterAndOfMixedRows_ReadsAsQtsReader) {
    const std::vector<std::vector<int>> filterRuns = {{0}, {1}, {2},
                                                      {3}, {4}, {4, 3, 1, 2, 0, 4, 4}};
    for (const int width : kWidths) {
        for (const int colourType : {2, 6}) {
            for (const std::vector<int>& filters : filterRuns) {
                SCOPED_TRACE(testing::Message()
                             << width << " pixels, colour type " << colourType << ", first filter "
                             << filters.front() << " of " << filters.size());
                const int bpp = colourType == 6 ? 4 : 3;
                expectQtsPixels(
                    pngOfFilteredRows(width, 7, colourType,
                                      filteredPicture(width, 7, bpp, filters, quint32(width)), 1));
            }
        }
    }
}

// Random filtered bytes, large enough for the pages to be populated beside the inflating:
// a device row written over raw bytes not yet read would show in the rows after it, most of
// all in the last ones, where the two lie closest.
TEST(PngUnfilter, LargeRandomPicture_LastRowsReadAsQtsReader) {
    for (const int colourType : {2, 6}) {
        SCOPED_TRACE(testing::Message() << "colour type " << colourType);
        const int width = 1283, height = 509, bpp = colourType == 6 ? 4 : 3;
        QRandomGenerator random(43);
        QByteArray rows;
        for (int y = 0; y < height; ++y) {
            rows.append(char(y % 5 == 0 ? 4 : random.bounded(5)));
            for (int i = 0; i < width * bpp; ++i)
                rows.append(char(random.bounded(256)));
        }
        expectQtsPixels(pngOfFilteredRows(width, height, colourType, rows, 3));
    }
}

} // namespace
} // namespace velamo
