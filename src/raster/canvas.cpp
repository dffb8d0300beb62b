/*
 * Paints lines, pictures, stretched copies and inversions into a bitmap's stored pixels, whatever
 * their format. Lines and vector graphics go through paintInBox, which gives Qt a painter on the
 * pixels themselves or on a decoded copy; bitmap copies do without Qt and move row by row through
 * RowCodec, or by memcpy when the pixels need no conversion. The operations that reach rows
 * through scanLine clip to clipRect() first. lineTo, copyRect and stretchDraw end in
 * bitmap_.changed() even when nothing was painted; invertRect leaves that call out.
 */
#include "raster/canvas.h"

#include "raster/pixel_convert.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velamo {

namespace {

// The top byte is dropped, so the palette-relative flag never reaches Qt: 0x020000FF gives plain
// red.
QColor qcolour(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

bool wrapsDirectly(const Bitmap& bitmap) {
    return bitmap.pixelFormat() == PixelFormat::Device ||
           bitmap.pixelFormat() == PixelFormat::Bits32;
}

// Runs paint with a painter in bitmap coordinates over the pixels inside box (already
// clipped to the bitmap). Device and 32-bit bitmaps are painted in place; the others on a
// BGRX copy of the box, mapped back to the format's nearest colours afterwards (unchanged
// pixels map back to themselves). A pixel named in keep keeps its value.
template <class Paint>
void paintInBox(Bitmap& bitmap, const QRect& box, std::optional<QPoint> keep, Paint&& paint) {
    // An empty bitmap also ends here, before scanLine is asked for a row it does not have.
    if (box.isEmpty())
        return;
    // A kept pixel outside the box, such as a line end beyond the bitmap, is not painted anyway,
    // and saving it would address memory outside the row or image.
    if (keep && !box.contains(*keep))
        keep.reset();
    if (wrapsDirectly(bitmap)) {
        // The image borrows the bitmap's memory, so the painter writes straight into the stored
        // pixels.
        QImage image(bitmap.scanLine(0), bitmap.width(), bitmap.height(),
                     qsizetype(bitmap.stride()), QImage::Format_RGB32);
        std::uint8_t saved[4] = {};
        if (keep)
            std::memcpy(saved, bitmap.scanLine(keep->y()) + 4 * keep->x(), 4);
        {
            // The inner scope ends the painter before the kept pixel is put back.
            QPainter painter(&image);
            // The image spans the whole bitmap, so the clip is what confines painting to the box.
            // It is set before paint runs, because paint may translate the painter.
            painter.setClipRect(box);
            paint(painter);
        }
        if (keep)
            std::memcpy(bitmap.scanLine(keep->y()) + 4 * keep->x(), saved, 4);
        return;
    }
    QImage image(box.size(), QImage::Format_RGB32);
    // A failed allocation leaves a null image; the bitmap then stays as it was.
    if (image.isNull())
        return;
    RowCodec codec(bitmap.pixelFormat());
    for (int y = 0; y < box.height(); ++y)
        codec.decode(bitmap.scanLine(box.y() + y), box.x(), box.width(),
                     reinterpret_cast<Bgrx*>(image.scanLine(y)));
    QRgb saved = 0;
    if (keep)
        saved = image.pixel(*keep - box.topLeft());
    {
        QPainter painter(&image);
        // Lets paint go on using bitmap coordinates: with the box at (10, 5), point (12, 5) lands
        // on image pixel (2, 0).
        painter.translate(-box.topLeft());
        paint(painter);
    }
    if (keep)
        image.setPixel(*keep - box.topLeft(), saved);
    for (int y = 0; y < box.height(); ++y)
        codec.encode(reinterpret_cast<const Bgrx*>(image.constScanLine(y)), box.width(),
                     bitmap.scanLine(box.y() + y), box.x());
}

// Inverts count stored values from column x0 of a row.
void invertRow(PixelFormat format, std::uint8_t* row, int x0, int count) {
    switch (format) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: {
        std::uint8_t* p = row + std::size_t(x0) * 4;
        for (int i = 0; i < count; ++i, p += 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            // Flips the low 24 bits and leaves the top eight alone: 0x00102030 becomes 0x00EFDFCF.
            v ^= 0x00FFFFFFu;
            std::memcpy(p, &v, 4);
        }
        break;
    }
    case PixelFormat::Bits24: {
        std::uint8_t* p = row + std::size_t(x0) * 3;
        for (int i = 0; i < count * 3; ++i)
            p[i] = std::uint8_t(~p[i]);
        break;
    }
    case PixelFormat::Bits15:
    case PixelFormat::Bits16: {
        // The 15-bit mask leaves the unused top bit of each two-byte value untouched.
        const unsigned mask = format == PixelFormat::Bits15 ? 0x7FFFu : 0xFFFFu;
        std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i, p += 2) {
            p[0] = std::uint8_t(p[0] ^ (mask & 0xFF));
            p[1] = std::uint8_t(p[1] ^ (mask >> 8));
        }
        break;
    }
    case PixelFormat::Bits8:
        for (int i = 0; i < count; ++i)
            row[x0 + i] = std::uint8_t(~row[x0 + i]);
        break;
    case PixelFormat::Bits4:
    case PixelFormat::Bits1: {
        const int bits = bitsPerPixel(format);
        const int perByte = 8 / bits;
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 gives
            // shift 5 in byte 1; at 4 bits, x = 5 gives shift 0 in byte 2.
            const int shift = (perByte - 1 - x % perByte) * bits;
            row[x / perByte] = std::uint8_t(row[x / perByte] ^ (((1 << bits) - 1) << shift));
        }
        break;
    }
    }
}

} // namespace

void Canvas::setPixel(int x, int y, Colour colour) {
    bitmap_.setPixel(x, y, colour);
    bitmap_.changed();
}

void Canvas::lineTo(int x, int y) {
    const QPoint from = pen_.position;
    const QPoint to(x, y);
    // Moved before any drawing, so the pen arrives even when the line paints nothing.
    pen_.position = to;
    // A Pen handed to the constructor bypasses setPenWidth, so its width may be below 1.
    const int width = std::max(pen_.width, 1);
    if (width == 1 && from == to) {
        bitmap_.changed();
        return;
    }
    // Clamp far-away ends so that the box arithmetic cannot overflow; the line's course
    // inside the bitmap is Qt's to rasterise from the real ends.
    const int reach = width / 2 + 2;
    const auto clampX = [&](int v) { return std::clamp(v, -reach, bitmap_.width() + reach); };
    const auto clampY = [&](int v) { return std::clamp(v, -reach, bitmap_.height() + reach); };
    // For width 5, reach is 4, and a line from (10, 10) to (20, 10) gets the box (6, 6) to (24,
    // 14), both corners included.
    const QRect box = QRect(QPoint(clampX(std::min(from.x(), to.x())) - reach,
                                   clampY(std::min(from.y(), to.y())) - reach),
                            QPoint(clampX(std::max(from.x(), to.x())) + reach,
                                   clampY(std::max(from.y(), to.y())) + reach))
                          .intersected(clipRect());

    QPen pen(qcolour(pen_.colour));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::RoundJoin);
    if (width == 1) {
        // Qt's thin lines come out the same in both directions; square ends paint both end
        // pixels, and the end pixel is then put back, leaving start-inclusive lines.
        pen.setCapStyle(Qt::SquareCap);
        // From (2, 3) to (6, 3) columns 2 to 5 are painted and 6 keeps its colour, until a
        // following lineTo paints it as its start.
        paintInBox(bitmap_, box, to, [&](QPainter& painter) {
            painter.setPen(pen);
            painter.drawLine(from, to);
        });
    } else {
        // Odd widths are centred on the pixel's centre, even ones on its top-left corner:
        // either way no pixel centre lies exactly on the pen's edge, so the ends come out
        // round and symmetric.
        pen.setCapStyle(Qt::RoundCap);
        paintInBox(bitmap_, box, std::nullopt, [&](QPainter& painter) {
            if (width % 2)
                painter.translate(0.5, 0.5);
            painter.setPen(pen);
            if (from == to)
                painter.drawPoint(from);
            else
                painter.drawLine(from, to);
        });
    }
    bitmap_.changed();
}

void Canvas::draw(const Bitmap& graphic) {
    const QRect whole(0, 0, graphic.width(), graphic.height());
    copyRect(whole, graphic, whole);
}

void Canvas::draw(const VectorPicture& graphic) {
    stretchDraw(QRect(QPoint(0, 0), graphic.size()), graphic);
}

// A picture holding neither kind draws nothing and signals no change.
void Canvas::draw(const Picture& picture) {
    if (const Bitmap* bitmap = picture.heldBitmap())
        draw(*bitmap);
    else if (const VectorPicture* vector = picture.vector())
        draw(*vector);
}

void Canvas::stretchDraw(const QRect& rect, const Bitmap& graphic) {
    copyRect(rect, graphic, QRect(0, 0, graphic.width(), graphic.height()));
}

void Canvas::stretchDraw(const QRect& rect, const VectorPicture& graphic) {
    if (rect.width() > 0 && rect.height() > 0) {
        QSvgRenderer renderer(graphic.bytes());
        // Only the box is clipped; the renderer gets the full rect, so a partly hidden graphic
        // keeps its scale.
        paintInBox(bitmap_, rect.intersected(clipRect()), std::nullopt,
                   [&](QPainter& painter) { renderer.render(&painter, QRectF(rect)); });
    }
    bitmap_.changed();
}

void Canvas::copyRect(const QRect& destRect, const Bitmap& source, const QRect& sourceRect) {
    // Rows already written would otherwise be read again as source when the rectangles overlap.
    if (&source == &bitmap_) {
        const Bitmap copy(source);
        copyRect(destRect, copy, sourceRect);
        return;
    }
    const qint64 dstW = destRect.width(), dstH = destRect.height();
    const qint64 srcW = sourceRect.width(), srcH = sourceRect.height();
    const QRect target = destRect.intersected(clipRect());
    // Also keeps zero out of the divisions by dstW and dstH below.
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0 || target.isEmpty() || source.isEmpty()) {
        bitmap_.changed();
        return;
    }
    // Source column of each target column, -1 where it lies outside the source bitmap.
    std::vector<int> columnOf(std::size_t(target.width()));
    int srcLo = source.width(), srcHi = -1;
    for (int i = 0; i < target.width(); ++i) {
        // Measured from the unclipped destRect, so clipping does not shift the picture. Two source
        // columns over four give 0, 0, 1, 1. The 64-bit product cannot overflow for int sizes.
        const qint64 sx = sourceRect.x() + (qint64(target.x() + i - destRect.x()) * srcW) / dstW;
        const bool inside = sx >= 0 && sx < source.width();
        columnOf[std::size_t(i)] = inside ? int(sx) : -1;
        if (inside) {
            srcLo = std::min(srcLo, int(sx));
            srcHi = std::max(srcHi, int(sx));
        }
    }
    // The bounds start out crossed and stay so when no column falls inside the source.
    if (srcHi < srcLo) {
        bitmap_.changed();
        return;
    }

    const bool everyColumn = std::find(columnOf.begin(), columnOf.end(), -1) == columnOf.end();
    // Equal widths make the source columns consecutive, so columnOf[0] locates the whole run.
    // Below 8 bits pixels share bytes and cannot be moved this way. Heights may differ, as rows
    // are still mapped singly.
    const bool plainCopy = dstW == srcW && everyColumn &&
                           source.pixelFormat() == bitmap_.pixelFormat() &&
                           bitsPerPixel(bitmap_.pixelFormat()) >= 8;
    const RowCodec from(source.pixelFormat());
    RowCodec to(bitmap_.pixelFormat());
    std::vector<Bgrx> sourceRow(std::size_t(srcHi - srcLo + 1));
    std::vector<Bgrx> targetRow(std::size_t(target.width()));
    int decodedRow = -1;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const qint64 sy = sourceRect.y() + (qint64(y - destRect.y()) * srcH) / dstH;
        if (sy < 0 || sy >= source.height())
            continue;
        if (plainCopy) {
            const std::size_t bytes = std::size_t(bitsPerPixel(bitmap_.pixelFormat()) / 8);
            std::memcpy(bitmap_.scanLine(y) + std::size_t(target.x()) * bytes,
                        source.scanLine(int(sy)) + std::size_t(columnOf[0]) * bytes,
                        std::size_t(target.width()) * bytes);
            continue;
        }
        // When rows repeat, the decoded one is reused: stretching 2 rows to 6 decodes twice.
        if (decodedRow != int(sy)) {
            from.decode(source.scanLine(int(sy)), srcLo, srcHi - srcLo + 1, sourceRow.data());
            decodedRow = int(sy);
        }
        // Columns without a source keep their colour.
        if (!everyColumn)
            to.decode(bitmap_.scanLine(y), target.x(), target.width(), targetRow.data());
        // sourceRow begins at column srcLo: with srcLo 40, column 43 is entry 3.
        for (std::size_t i = 0; i < targetRow.size(); ++i)
            if (columnOf[i] >= 0)
                targetRow[i] = sourceRow[std::size_t(columnOf[i] - srcLo)];
        to.encode(targetRow.data(), target.width(), bitmap_.scanLine(y), target.x());
    }
    bitmap_.changed();
}

void Canvas::invertRect(const QRect& rect) {
    // invertRow checks no bounds, so the clipping has to happen here.
    const QRect box = rect.intersected(clipRect());
    if (box.isEmpty())
        return;
    for (int y = box.top(); y <= box.bottom(); ++y)
        invertRow(bitmap_.pixelFormat(), bitmap_.scanLine(y), box.x(), box.width());
}

} // namespace velamo
