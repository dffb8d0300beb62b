#pragma once
// Shared whole-picture helpers of the editor.
#include "platform/bitmap.h"

#include <cstdint>

namespace velamo {

// The colour-depth code of a bitmap: 0 device format (or any layout not listed), 1 to 7
// for 1, 4, 8, 15, 16, 24 and 32 bits. It picks the ticked entry of the colour-depth menu.
std::int8_t PixelFormatCode(const Bitmap& bitmap);

} // namespace velamo
