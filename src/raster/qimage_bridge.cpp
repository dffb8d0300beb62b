/*
 * Converts between Qt images and bitmaps one row at a time, since the two may pad their rows
 * differently. Incoming images become opaque device pixels through one of two loops, chosen by
 * whether the image has an alpha channel. Outgoing bitmaps are either wrapped in place or decoded
 * through a RowCodec into a new image.
 */
#include "raster/qimage_bridge.h"

#include "raster/pixel_convert.h"

#include <cstring>

namespace velamo {

Bitmap fromQImage(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    // Every pixel is written below.
    Bitmap bitmap = Bitmap::unwritten(image.width(), image.height());
    const int width = image.width();
    if (!image.hasAlphaChannel()) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* in = reinterpret_cast<const Bgrx*>(rgb.constScanLine(y));
            std::uint8_t* out = bitmap.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Forces the X byte to 0xFF whatever the image holds there, as the alpha loop
                // below does.
                const Bgrx p = in[x] | 0xFF000000u;
                std::memcpy(out + 4 * x, &p, 4);
            }
        }
        return bitmap;
    }
    // Premultiplied channels over white: c + (255 - alpha) per channel.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* in = reinterpret_cast<const Bgrx*>(premultiplied.constScanLine(y));
        std::uint8_t* out = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Bgrx p = in[x];
            // Black at alpha 128 gives clear = 127, so each channel becomes 0 + 127, a mid grey;
            // alpha 255 gives 0 and leaves the colour unchanged.
            const unsigned clear = 255u - (p >> 24);
            for (int k = 0; k < 3; ++k) {
                // A well-formed premultiplied channel never exceeds alpha; clamp anyway.
                const unsigned c = ((p >> (8 * k)) & 0xFFu) + clear;
                out[4 * x + k] = std::uint8_t(c > 255u ? 255u : c);
            }
            out[4 * x + 3] = 0xFF;
        }
    }
    return bitmap;
}

QImage toQImage(const Bitmap& bitmap) {
    if (bitmap.isEmpty())
        return {};
    const PixelFormat format = bitmap.pixelFormat();
    if (format == PixelFormat::Device || format == PixelFormat::Bits32)
        return QImage(bitmap.scanLine(0), bitmap.width(), bitmap.height(),
                      qsizetype(bitmap.stride()), QImage::Format_RGB32);
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    // Qt reports a failed allocation as a null image; returning here keeps decode from writing
    // through rows that do not exist.
    if (image.isNull())
        return image;
    const RowCodec codec(format);
    for (int y = 0; y < bitmap.height(); ++y)
        codec.decode(bitmap.scanLine(y), 0, bitmap.width(),
                     reinterpret_cast<Bgrx*>(image.scanLine(y)));
    return image;
}

} // namespace velamo
