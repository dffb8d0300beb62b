#include "imaging/var_global.h"

#include "raster/canvas.h"
#include "raster/pixel_convert.h"

#include <vector>

namespace velamo {

namespace {

// Above this on both sides the stored values are inverted in one pass.
constexpr int kPixelByPixelLimit = 300;

} // namespace

void InvertImage(Bitmap& bitmap) {
    const int height = bitmap.height();
    const int width = bitmap.width();
    if (height > kPixelByPixelLimit && width > kPixelByPixelLimit) {
        Canvas canvas(bitmap);
        canvas.invertRect(canvas.clipRect());
        return;
    }
    if (bitmap.isEmpty())
        return;
    // Each pixel's colour inverted, then stored as the format's nearest colour: done a row
    // at a time, with the same nearest-colour search a single pixel write makes.
    RowCodec codec(bitmap.pixelFormat());
    std::vector<Bgrx> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        codec.decode(bitmap.scanLine(y), 0, width, row.data());
        for (Bgrx& p : row)
            p ^= 0x00FFFFFFu;
        codec.encode(row.data(), width, bitmap.scanLine(y), 0);
    }
}

} // namespace velamo
