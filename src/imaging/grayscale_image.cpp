#include "imaging/var_global.h"

namespace velamo {

void GrayscaleImage(Bitmap& bitmap) {
    bitmap.setPixelFormat(PixelFormat::Bits24);
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* p = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // At most 765: the mean always fits a byte.
            const auto v = std::uint8_t((unsigned(p[0]) + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = v;
        }
    }
}

} // namespace velamo
