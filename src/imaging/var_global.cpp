/*
 * Translates the pixel format case by case, so the codes do not depend on the enumerators' own
 * values; Device shares 0 with the fallback after the switch.
 */
#include "imaging/var_global.h"

namespace velamo {

std::int8_t PixelFormatCode(const Bitmap& bitmap) {
    switch (bitmap.pixelFormat()) {
    case PixelFormat::Bits1:
        return 1;
    case PixelFormat::Bits4:
        return 2;
    case PixelFormat::Bits8:
        return 3;
    case PixelFormat::Bits15:
        return 4;
    case PixelFormat::Bits16:
        return 5;
    case PixelFormat::Bits24:
        return 6;
    case PixelFormat::Bits32:
        return 7;
    case PixelFormat::Device:
        return 0;
    }
    return 0;
}

} // namespace velamo
