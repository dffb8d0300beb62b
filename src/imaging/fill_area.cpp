#include "imaging/redaction.h"

#include "raster/pixel_convert.h"

#include <vector>

namespace velamo {

void FillArea(Bitmap& bitmap, const QRect& area, Colour colour) {
    const QRect clipped = area.intersected(QRect(0, 0, bitmap.width(), bitmap.height()));
    if (clipped.isEmpty())
        return;
    RowCodec codec(bitmap.pixelFormat());
    const std::vector<Bgrx> row(std::size_t(clipped.width()), toBgrx(colour));
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        codec.encode(row.data(), clipped.width(), bitmap.scanLine(y), clipped.left());
    bitmap.changed();
}

} // namespace velamo
