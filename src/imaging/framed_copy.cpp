#include "imaging/var_global.h"

#include "platform/pixel_convert.h"

#include <algorithm>

namespace velamo {

Bitmap FramedCopy(const Bitmap& picture, int width, int height, int newWidth, int newHeight,
                  int left, int top) {
    Bitmap result;
    result.setHeight(newHeight);
    result.setWidth(newWidth);
    // The part of the picture that is read and lands inside the new bitmap.
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min({width, picture.width(),
                             int(std::min<std::int64_t>(width, std::int64_t(newWidth) - left))});
    const int y1 = std::min({height, picture.height(),
                             int(std::min<std::int64_t>(height, std::int64_t(newHeight) - top))});
    if (result.isEmpty() || x1 <= x0 || y1 <= y0)
        return result;
    const RowCodec codec(picture.pixelFormat());
    for (int y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<Bgrx*>(result.scanLine(y + top)) + (x0 + left);
        // Decoding gives each pixel's colour with the unused byte set, as a device-format
        // pixel holds it.
        codec.decode(picture.scanLine(y), x0, x1 - x0, out);
    }
    return result;
}

} // namespace velamo
