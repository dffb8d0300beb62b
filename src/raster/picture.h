#pragma once
// The picture container of the editor's image: one graphic (a bitmap or a vector picture)
// or none.
#include "raster/bitmap.h"
#include "raster/row_progress.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace velamo {

// A vector picture as offered on the clipboard (SVG here): kept as its bytes with its
// natural size; render() draws it into a device-format bitmap of that size on white.
class VectorPicture {
  public:
    static VectorPicture fromSvg(const QByteArray& bytes); // throws Error when unreadable
    QSize size() const { return size_; }
    const QByteArray& bytes() const { return bytes_; }
    Bitmap render() const;

  private:
    QByteArray bytes_;
    QSize size_;
};

// Whether a clipboard format (a MIME type without parameters) holds a vector picture: SVG.
bool isVectorFormat(const QString& mimeType);

// A clipboard format's picture as a device-format bitmap: a raster one decoded as
// Picture::loadFromClipboardFormat decodes it, a vector one drawn at its natural size on
// white. Throws Error when it is unreadable, has no size or claims more than
// kMaxPicturePixels (raster/picture_limits.h). digest (when given) is set to the bitmap's
// pixelDigest by the decoders that take it as they make the rows, and left as it was by
// the others.
Bitmap clipboardBitmap(const QString& mimeType, const QByteArray& bytes,
                       RowProgress* progress = nullptr,
                       std::optional<std::uint64_t>* digest = nullptr);

class Picture {
  public:
    Picture() = default;
    // A copy holds its own copy of the graphic. As with bitmaps, the change handler stays
    // with its object: a copy has none, an assigned picture keeps its own and tells it.
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);

    bool hasGraphic() const { return !std::holds_alternative<std::monostate>(graphic_); }
    bool holdsBitmap() const { return std::holds_alternative<Bitmap>(graphic_); }
    bool holdsVector() const { return std::holds_alternative<VectorPicture>(graphic_); }
    const VectorPicture* vector() const { return std::get_if<VectorPicture>(&graphic_); }
    // The held bitmap without replacing anything; null when the graphic is not a bitmap.
    const Bitmap* heldBitmap() const { return std::get_if<Bitmap>(&graphic_); }

    // The held bitmap; a graphic that is not a bitmap (or none) is first replaced by a new,
    // empty bitmap. The reference stays valid until the picture holds another graphic.
    Bitmap& bitmap();

    // Width and height of the held graphic, 0 when none.
    int width() const;
    int height() const;

    // Stores a copy of the graphic; none empties the picture.
    void assign(const Bitmap& bitmap);
    // The same, taking the pixels over instead of copying them.
    void assign(Bitmap&& bitmap);
    void assign(const VectorPicture& vector);
    void clear();

    // Replaces the held graphic by the one decoded from a clipboard format's bytes (an
    // image/* MIME type). The old graphic stays when decoding fails (an Error is thrown).
    // Raster pictures become device-format bitmaps, transparent pixels composed over
    // white; image/svg+xml becomes a VectorPicture. Pictures claiming more than
    // kMaxPicturePixels are refused before they are decoded, and so are pictures whose
    // data ends before their pixels do (isCutOff).
    // The rows of a bitmap being decoded are told to progress as they are finished (by
    // the decoders that can).
    void loadFromClipboardFormat(const QString& mimeType, const QByteArray& bytes,
                                 RowProgress* progress = nullptr);

    // Told after every change the graphic signals (size, format, assign, drawing, load).
    void setChangeHandler(std::function<void()> handler);

  private:
    void watchBitmap();
    void notify() const {
        if (onChange_)
            onChange_();
    }

    std::variant<std::monostate, Bitmap, VectorPicture> graphic_;
    std::function<void()> onChange_;
};

} // namespace velamo
