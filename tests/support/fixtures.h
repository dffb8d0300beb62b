#pragma once
// Small asymmetric pictures and bitmap comparisons for the engine's tests: a flip, an
// off-by-one row or swapped channels always change some pixel of these.
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace velamo::test {

// Every pixel format, device format first.
inline constexpr PixelFormat kAllFormats[] = {
    PixelFormat::Device, PixelFormat::Bits1,  PixelFormat::Bits4,  PixelFormat::Bits8,
    PixelFormat::Bits15, PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};

inline constexpr Colour kRed = 0x0000FFu; // 0x00BBGGRR
inline constexpr Colour kGreen = 0x00FF00u;
inline constexpr Colour kBlue = 0xFF0000u;
inline constexpr Colour kWhite = 0xFFFFFFu;
inline constexpr Colour kBlack = 0x000000u;

// The 6x5 "F", red on blue, device format:
//   R R R R . .
//   R . . . . .
//   R R R . . .
//   R . . . . .
//   R . . . . .
inline constexpr int kFWidth = 6;
inline constexpr int kFHeight = 5;
bool fIsInk(int x, int y);
Bitmap makeF(Colour ink = kRed, Colour paper = kBlue);

// A device-format bitmap from rows of colours (top row first, all rows the same length).
Bitmap bitmapFromRows(std::initializer_list<std::initializer_list<Colour>> rows);
// A device-format bitmap whose every pixel has a colour of its own (for exact position
// checks after copies and stretches): red = 10 * x, green = 10 * y, blue = 7.
Bitmap makeCoordinateBitmap(int width, int height);
inline Colour coordinateColour(int x, int y) {
    return rgb(10 * x, 10 * y, 7);
}

// All pixels, row by row.
std::vector<Colour> pixelsOf(const Bitmap& bitmap);

std::string describeColour(Colour c);

// Same size and the same colour at every pixel (formats may differ); names the first
// pixel that differs.
testing::AssertionResult sameColours(const Bitmap& actual, const Bitmap& expected);
// Every pixel has the colour given by the rows.
testing::AssertionResult hasColours(const Bitmap& actual,
                                    std::initializer_list<std::initializer_list<Colour>> rows);

} // namespace velamo::test
