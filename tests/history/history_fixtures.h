#pragma once
// Pictures for the history tests: small, asymmetric, with runs, noise and repeated rows, so
// that a lost row, a shifted run or a swapped channel shows.
#include "raster/bitmap.h"

#include <cstdint>
#include <cstring>

namespace velamo::test {

inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kBlue = rgb(0, 0, 255);
inline constexpr Colour kGreen = rgb(0, 255, 0);

// A device-format picture: a red bar, blue ground, a noisy patch, a row repeated below
// itself and a green pixel at the bottom right. seed changes the noise.
inline Bitmap patternPicture(int width, int height, std::uint32_t seed = 1) {
    Bitmap bitmap(width, height);
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour c = kBlue;
            if (y < 2 && x < width * 2 / 3)
                c = kRed;
            else if (x >= width / 2 && y >= height / 2) {
                state = state * 1664525u + 1013904223u;
                c = Colour(state >> 8) & 0xFFFFFFu;
            } else if (x % 7 == 3)
                c = rgb(x * 5, y * 3, 128);
            bitmap.setPixel(x, y, c);
        }
    if (height > 5)
        std::memcpy(bitmap.scanLine(4), bitmap.scanLine(3), bitmap.stride());
    bitmap.setPixel(width - 1, height - 1, kGreen);
    return bitmap;
}

// The picture's pixel bytes (padding left out) are the same, in the same format and palette.
inline bool sameBitmap(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.pixelFormat() != b.pixelFormat() ||
        a.palette() != b.palette())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    const std::size_t rowBytes =
        (std::size_t(a.width()) * std::size_t(bitsPerPixel(a.pixelFormat())) + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        const std::size_t whole =
            rowBytes - ((a.width() * bitsPerPixel(a.pixelFormat())) % 8 ? 1 : 0);
        if (std::memcmp(a.scanLine(y), b.scanLine(y), whole) != 0)
            return false;
    }
    return true;
}

} // namespace velamo::test
