#include "imaging/redaction.h"

#include "raster/pixel_convert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velamo {

namespace {

constexpr int kSmallestBlock = 16;

} // namespace

int PixelBlockSize(QSize area) {
    return std::max(kSmallestBlock, std::min(area.width(), area.height()) / 16);
}

void PixelateArea(Bitmap& bitmap, const QRect& area) {
    const QRect clipped = area.intersected(QRect(0, 0, bitmap.width(), bitmap.height()));
    if (clipped.isEmpty())
        return;
    const int block = PixelBlockSize(clipped.size());
    const int width = clipped.width();
    const int blocksAcross = (width + block - 1) / block;
    RowCodec codec(bitmap.pixelFormat());
    std::vector<Bgrx> row(static_cast<std::size_t>(width));
    // Per block of the band: sums of blue, green and red.
    std::vector<std::array<std::uint64_t, 3>> sums(static_cast<std::size_t>(blocksAcross));

    for (int top = clipped.top(); top <= clipped.bottom(); top += block) {
        const int bottom = std::min(clipped.bottom() + 1, top + block);
        std::fill(sums.begin(), sums.end(), std::array<std::uint64_t, 3>{0, 0, 0});
        for (int y = top; y < bottom; ++y) {
            codec.decode(bitmap.scanLine(y), clipped.left(), width, row.data());
            for (int x = 0; x < width; ++x) {
                std::array<std::uint64_t, 3>& sum = sums[std::size_t(x / block)];
                const Bgrx p = row[std::size_t(x)];
                sum[0] += p & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += (p >> 16) & 0xFF;
            }
        }
        for (int b = 0; b < blocksAcross; ++b) {
            const int x0 = b * block;
            const int x1 = std::min(width, x0 + block);
            const std::uint64_t count = std::uint64_t(x1 - x0) * std::uint64_t(bottom - top);
            const std::array<std::uint64_t, 3>& sum = sums[std::size_t(b)];
            auto mean = [&](int c) { return Bgrx((sum[std::size_t(c)] + count / 2) / count); };
            const Bgrx flat = 0xFF000000u | mean(0) | mean(1) << 8 | mean(2) << 16;
            std::fill(row.begin() + x0, row.begin() + x1, flat);
        }
        for (int y = top; y < bottom; ++y)
            codec.encode(row.data(), width, bitmap.scanLine(y), clipped.left());
    }
    bitmap.changed();
}

} // namespace velamo
