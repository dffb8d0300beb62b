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

std::uint64_t pixelDigest(const Bitmap& bitmap) {
    std::uint64_t h = mix(mix(0xcbf29ce484222325ull, std::uint64_t(bitmap.width())),
                          std::uint64_t(bitmap.height()) << 8 | int(bitmap.pixelFormat()));
    for (const Colour c : bitmap.palette())
        h = mix(h, c);
    const bool device = bitmap.pixelFormat() == PixelFormat::Device;
    const std::size_t rowBytes =
        device ? std::size_t(bitmap.width()) * 4
               : (std::size_t(bitmap.width()) * bitsPerPixel(bitmap.pixelFormat()) + 7) / 8;
    // Two device pixels a step, their unused bytes masked away.
    const std::uint64_t mask = device ? 0x00FFFFFF00FFFFFFull : ~0ull;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        std::size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, row + i, 8);
            h = mix(h, v & mask);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, row + i, rowBytes - i);
        h = mix(h, tail & mask);
    }
    return h;
}

} // namespace velamo
