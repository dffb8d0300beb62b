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
    // Two device pixels a step, their unused bytes masked away.
    mask_ = device ? 0x00FFFFFF00FFFFFFull : ~0ull;
}

void RowDigest::addRow(const std::uint8_t* row) {
    std::uint64_t h = h_;
    std::size_t i = 0;
    for (; i + 8 <= rowBytes_; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + i, 8);
        h = mix(h, v & mask_);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, row + i, rowBytes_ - i);
    h_ = mix(h, tail & mask_);
}

std::uint64_t pixelDigest(const Bitmap& bitmap) {
    RowDigest digest(bitmap);
    for (int y = 0; y < bitmap.height(); ++y)
        digest.addRow(bitmap.scanLine(y));
    return digest.value();
}

} // namespace velamo
