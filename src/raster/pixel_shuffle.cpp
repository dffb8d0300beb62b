#include "raster/pixel_shuffle.h"

#include "raster/cpu_versions.h"

#include <cstring>

namespace velamo {

namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

} // namespace

// The usual case of a BMP (a screenshot at depth 24): one shuffle drops the X of four
// pixels; the last four bytes stored are overwritten by the next step, so the loop stops
// while 16 bytes still fit.
VELAMO_CPU_VERSIONS("avx2", "ssse3", "default")
void deviceTo24(const std::uint8_t* src, int width, std::uint8_t* dst) {
    int x = 0;
    for (; x + 6 <= width; x += 4, src += 16, dst += 12) {
        Bytes16 in;
        std::memcpy(&in, src, 16);
        const Bytes16 out =
            __builtin_shufflevector(in, in, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
        std::memcpy(dst, &out, 16);
    }
    for (; x < width; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

// The JPEG writer's hot path, the screenshot's own layout: one shuffle turns four pixels
// B, G, R, X into twelve bytes R, G, B (the last four bytes stored are overwritten by the
// next step, so the loop stops while 16 bytes still fit).
VELAMO_CPU_VERSIONS("avx2", "ssse3", "default")
void bgrxToRgb(const std::uint8_t* src, int width, std::uint8_t* rgb) {
    int x = 0;
    for (; x + 6 <= width; x += 4, src += 16, rgb += 12) {
        Bytes16 in;
        std::memcpy(&in, src, 16);
        const Bytes16 out =
            __builtin_shufflevector(in, in, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
        std::memcpy(rgb, &out, 16);
    }
    for (; x < width; ++x, src += 4, rgb += 3) {
        rgb[0] = src[2];
        rgb[1] = src[1];
        rgb[2] = src[0];
    }
}

// R, G, B triples to the device's B, G, R, X: four pixels a step through one byte shuffle
// (reading four bytes past the twelve used, which the row buffer has to spare).
VELAMO_CPU_VERSIONS("avx2", "ssse3", "default")
void rgbToDevice(const std::uint8_t* rgb, int width, std::uint8_t* out) {
    int x = 0;
    const Bytes16 opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    for (; x + 4 <= width; x += 4, rgb += 12, out += 16) {
        Bytes16 in;
        std::memcpy(&in, rgb, 16);
        const Bytes16 shuffled =
            __builtin_shufflevector(in, in, 2, 1, 0, 0, 5, 4, 3, 0, 8, 7, 6, 0, 11, 10, 9, 0);
        const Bytes16 pixels = (shuffled & Bytes16{0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF,
                                                   0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}) |
                               opaque;
        std::memcpy(out, &pixels, 16);
    }
    for (; x < width; ++x, rgb += 3, out += 4) {
        const std::uint32_t p =
            0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        std::memcpy(out, &p, 4);
    }
}

} // namespace velamo
