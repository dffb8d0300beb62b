#include "imaging/var_global.h"

#include <cstring>

namespace velamo {

namespace {

// (b + g + r) / 3 for sums up to 765, by a multiplication the compiler can run on many
// pixels at once.
inline std::uint32_t meanOfThree(std::uint32_t sum) {
    return (sum * 43691u) >> 17;
}

} // namespace

void GrayscaleImage(Bitmap& bitmap) {
    const int width = bitmap.width();
    const PixelFormat format = bitmap.pixelFormat();
    if ((format == PixelFormat::Device || format == PixelFormat::Bits32) && !bitmap.isEmpty()) {
        // Four-byte pixels take their grey first: the 24-bit copy of a grey pixel is the
        // grey of its 24-bit copy, and the narrower rows are then packed in one pass.
        for (int y = 0; y < bitmap.height(); ++y) {
            std::uint8_t* row = bitmap.scanLine(y);
            for (int x = 0; x < width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, row + 4 * x, 4);
                const std::uint32_t v =
                    meanOfThree((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
                p = (p & 0xFF000000u) | (v * 0x010101u);
                std::memcpy(row + 4 * x, &p, 4);
            }
        }
        bitmap.setPixelFormat(PixelFormat::Bits24);
        return;
    }
    bitmap.setPixelFormat(PixelFormat::Bits24);
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* p = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const auto v = std::uint8_t(meanOfThree(unsigned(p[0]) + p[1] + p[2]));
            p[0] = p[1] = p[2] = v;
        }
    }
}

} // namespace velamo
