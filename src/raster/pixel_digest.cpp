#include "raster/pixel_digest.h"

#include "raster/pixel_format.h"

#include <cstring>

namespace velamo {
namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v * 0x9E3779B97F4A7C15ull;
    h = (h << 27 | h >> 37) * kPrime;
    return h;
}

} // namespace

RowDigest::RowDigest(const Bitmap& shape)
    : h_(mix(mix(0xcbf29ce484222325ull, std::uint64_t(shape.width())),
             std::uint64_t(shape.height()) << 8 | int(shape.pixelFormat()))) {
    for (const Colour c : shape.palette())
        h_ = mix(h_, c);
    const bool device = shape.pixelFormat() == PixelFormat::Device;
    rowBytes_ = device ? std::size_t(shape.width()) * 4
                       : (std::size_t(shape.width()) * bitsPerPixel(shape.pixelFormat()) + 7) / 8;
    // Two device pixels a word, their unused bytes masked away.
    mask_ = device ? 0x00FFFFFF00FFFFFFull : ~0ull;
}

void RowDigest::addRow(const std::uint8_t* row) {
    // Four chains side by side: one chain waits on its multiplies at every step, which made
    // the digest of a 4K picture cost more than reading it.
    std::uint64_t lane[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 32 <= rowBytes_; i += 32) {
        std::uint64_t v[4];
        std::memcpy(v, row + i, 32);
        for (int k = 0; k < 4; ++k)
            lane[k] = mix(lane[k], v[k] & mask_);
    }
    for (; i + 8 <= rowBytes_; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + i, 8);
        lane[0] = mix(lane[0], v & mask_);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, row + i, rowBytes_ - i);
    lane[1] = mix(lane[1], tail & mask_);
    for (const std::uint64_t l : lane)
        h_ = mix(h_, l);
}

std::uint64_t pixelDigest(const Bitmap& bitmap) {
    RowDigest digest(bitmap);
    for (int y = 0; y < bitmap.height(); ++y)
        digest.addRow(bitmap.scanLine(y));
    return digest.value();
}

} // namespace velamo
