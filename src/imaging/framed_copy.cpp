#include "imaging/var_global.h"

#include "raster/pixel_convert.h"

#include <algorithm>

namespace velamo {

Bitmap FramedCopy(const Bitmap& picture, int width, int height, int newWidth, int newHeight,
                  int left, int top) {
    // The part of the picture that is read and lands inside the new bitmap.
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min({width, picture.width(),
                             int(std::min<std::int64_t>(width, std::int64_t(newWidth) - left))});
    const int y1 = std::min({height, picture.height(),
                             int(std::min<std::int64_t>(height, std::int64_t(newHeight) - top))});
    if (newWidth <= 0 || newHeight <= 0 || x1 <= x0 || y1 <= y0) {
        Bitmap white;
        white.setHeight(newHeight);
        white.setWidth(newWidth);
        return white;
    }
    // Each row is written whole: white margins around the copied pixels.
    Bitmap result = Bitmap::unwritten(newWidth, newHeight);
    constexpr Bgrx kWhite = 0xFFFFFFFFu;
    const RowCodec codec(picture.pixelFormat());
    for (int y = 0; y < newHeight; ++y) {
        auto* out = reinterpret_cast<Bgrx*>(result.scanLine(y));
        const int sy = y - top;
        if (sy < y0 || sy >= y1) {
            std::fill(out, out + newWidth, kWhite);
            continue;
        }
        const int from = x0 + left, to = x1 + left;
        std::fill(out, out + from, kWhite);
        // Decoding gives each pixel's colour with the unused byte set, as a device-format
        // pixel holds it.
        codec.decode(picture.scanLine(sy), x0, x1 - x0, out + from);
        std::fill(out + to, out + newWidth, kWhite);
    }
    return result;
}

} // namespace velamo
