#pragma once
// Shared whole-picture helpers of the editor.
#include "raster/bitmap.h"

#include <QString>

#include <cstdint>

namespace velamo {

// The colour-depth code of a bitmap: 0 device format (or any layout not listed), 1 to 7
// for 1, 4, 8, 15, 16, 24 and 32 bits. It picks the ticked entry of the colour-depth menu.
std::int8_t PixelFormatCode(const Bitmap& bitmap);

// Makes the bitmap 24-bit and gives every pixel the plain mean of its three channels,
// truncated. Raises an Error when the 24-bit copy cannot be held (the bitmap is unchanged).
void GrayscaleImage(Bitmap& bitmap);

// Inverts the colours. A bitmap more than 300 pixels on both sides has its stored values
// inverted (255 minus each channel; palette indices in 1, 4 and 8-bit bitmaps); a smaller
// one gets, at each pixel, the format's nearest colour to the inverted colour. Signals no
// change.
void InvertImage(Bitmap& bitmap);

// The graphic stretched into a new device-format bitmap of width x height, rows and
// columns repeated or dropped (target column x takes source column x * srcW / width,
// rounded down; rows alike). White where the graphic is empty. Raises an Error when the
// new bitmap cannot be held.
Bitmap StretchedCopy(const Bitmap& graphic, int width, int height);

// Replaces the graphic by StretchedCopy. Raises an Error saying why when that fails; the
// graphic is then unchanged.
void StretchToSize(Bitmap& graphic, int width, int height);

// The other side's new size when the leading side goes from a to b pixels (or percent):
// c scaled by b / a, an exact half rounded to the even neighbour, at least 1. Not bounded
// above (a caller holds it to its own range).
std::int64_t ScaleByRatio(std::int64_t a, std::int64_t b, std::int64_t c);

// A new white device-format bitmap of newWidth x newHeight holding the top-left
// width x height pixels of picture at (left, top). Pixels outside either bitmap are not
// copied. Raises an Error when the new bitmap cannot be held.
Bitmap FramedCopy(const Bitmap& picture, int width, int height, int newWidth, int newHeight,
                  int left, int top);

} // namespace velamo
