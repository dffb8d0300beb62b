#pragma once
// Between the engine's bitmaps and Qt's images.
#include "raster/bitmap.h"

#include <QImage>

namespace velamo {

// A device-format copy of the image; transparent pixels are composed over white. A null
// image gives an empty bitmap. Raises an Error when the bitmap cannot be made.
Bitmap fromQImage(const QImage& image);

// The bitmap for display. Device and 32-bit bitmaps are wrapped without a copy: the
// image then reads the bitmap's memory and must not outlive it or a size or format change
// of it. Other formats are converted into an image of its own. Empty gives a null image.
QImage toQImage(const Bitmap& bitmap);

} // namespace velamo
