#include "imaging/var_global.h"

#include "raster/error.h"
#include "raster/pixel_convert.h"

#include <cstring>
#include <exception>
#include <vector>

namespace velamo {

namespace {

bool isBgrx(PixelFormat format) {
    return format == PixelFormat::Device || format == PixelFormat::Bits32;
}

} // namespace

Bitmap StretchedCopy(const Bitmap& graphic, int width, int height) {
    if (graphic.isEmpty() || width <= 0 || height <= 0) {
        Bitmap white;
        white.setWidth(width);
        white.setHeight(height);
        return white;
    }
    // Every pixel is written below.
    Bitmap result = Bitmap::unwritten(width, height);

    const std::int64_t srcW = graphic.width(), srcH = graphic.height();
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    // The product is taken in 64 bits because x * srcW can pass the int range. With srcW 3 and
    // width 5, x = 0..4 gives columns 0, 0, 1, 1, 2; x < width keeps each one below srcW.
    for (int x = 0; x < width; ++x)
        columnOf[std::size_t(x)] = int(std::int64_t(x) * srcW / width);

    // Rows of a format other than BGRX are decoded once per source row.
    const bool direct = isBgrx(graphic.pixelFormat());
    const RowCodec codec(graphic.pixelFormat());
    std::vector<Bgrx> decoded(direct ? 0 : std::size_t(srcW));
    const std::size_t rowBytes = std::size_t(width) * 4;
    const int* columns = columnOf.data();
    // No source row is -1, so row 0 is never taken for a repeat and y - 1 stays in range.
    std::int64_t previous = -1;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<Bgrx*>(result.scanLine(y));
        const std::int64_t sy = std::int64_t(y) * srcH / height;
        if (sy == previous) {
            std::memcpy(out, result.scanLine(y - 1), rowBytes); // a repeated row
            continue;
        }
        previous = sy;
        const Bgrx* in = reinterpret_cast<const Bgrx*>(graphic.scanLine(int(sy)));
        if (!direct) {
            codec.decode(graphic.scanLine(int(sy)), 0, int(srcW), decoded.data());
            in = decoded.data();
        }
        // The top byte becomes 255 whatever the source held there.
        for (int x = 0; x < width; ++x)
            out[x] = in[columns[x]] | 0xFF000000u;
    }
    return result;
}

void StretchToSize(Bitmap& graphic, int width, int height) {
    Bitmap stretched;
    try {
        stretched = StretchedCopy(graphic, width, height);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        // Out of memory and the like: one kind of failure for the caller to report.
        throw Error(QString::fromLocal8Bit(e.what()));
    }
    graphic = std::move(stretched);
}

} // namespace velamo
