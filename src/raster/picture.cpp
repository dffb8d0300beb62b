#include "raster/picture.h"

#include "raster/cut_off.h"
#include "raster/error.h"
#include "raster/picture_formats.h"
#include "raster/picture_limits.h"
#include "raster/png_decoder.h"
#include "raster/qimage_bridge.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cstring>
#include <optional>

namespace velamo {

namespace {

// Qt's own limit on one decoded image, in MB: the largest picture above at 32 bits, with
// room for a decoder's wider intermediate format.
constexpr int kDecodeLimitMb = 1024;

void checkClaimedSize(const QSize& size) {
    if (!size.isValid())
        return;
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        throw Error(QStringLiteral("Resim çok büyük (%1 x %2 piksel).")
                        .arg(size.width())
                        .arg(size.height()));
}

// Qt's decoders, writing into memory filled with white beforehand: pixels a picture leaves
// unwritten (an RLE bitmap or a GIF ending its codes early) then read white, never what the
// memory held before. A device
// layout picture is decoded straight into the bitmap's own rows.
Bitmap decodeWithQt(const QString& mimeType, const QByteArray& bytes) {
    QByteArray data = bytes; // shares the bytes; the buffer only reads them
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(mimeType.toLatin1());
    QImageReader reader(&buffer, formats.isEmpty() ? QByteArray() : formats.first());
    reader.setAllocationLimit(kDecodeLimitMb);
    const QSize size = reader.size();
    checkClaimedSize(size);
    const QImage::Format format = reader.imageFormat();
    Bitmap bitmap;
    QImage image;
    if (size.isValid() && !size.isEmpty() && format == QImage::Format_RGB32) {
        bitmap = Bitmap::unwritten(size.width(), size.height());
        std::memset(bitmap.scanLine(0), 0xFF, bitmap.byteSize());
        image = QImage(bitmap.scanLine(0), bitmap.width(), bitmap.height(),
                       qsizetype(bitmap.stride()), QImage::Format_RGB32);
    } else if (size.isValid() && !size.isEmpty() && format != QImage::Format_Invalid) {
        image = QImage(size, format);
        if (image.isNull())
            throw Error(QStringLiteral("Resim çok büyük (%1 x %2 piksel).")
                            .arg(size.width())
                            .arg(size.height()));
        std::memset(image.bits(), 0xFF, std::size_t(image.sizeInBytes()));
    }
    const uchar* const given = image.constBits();
    if (!reader.read(&image) || image.isNull())
        throw Error(QStringLiteral("Resim okunamadı (%1): %2").arg(mimeType, reader.errorString()));
    checkClaimedSize(image.size());
    if (!bitmap.isEmpty() && image.constBits() == given && image.size() == size &&
        image.format() == QImage::Format_RGB32)
        return bitmap; // decoded in place
    return fromQImage(image);
}

bool isOfKind(const QString& mimeType, PictureKind kind) {
    const PictureFormat* format = pictureFormatOfType(mimeType);
    return format && format->kind == kind;
}

Bitmap decodeRaster(const QString& mimeType, const QByteArray& bytes, RowProgress* progress,
                    std::optional<std::uint64_t>* digest = nullptr) {
    // Before anything is allocated: a header may promise far more than the data holds.
    if (isCutOff(bytes))
        throw Error(QStringLiteral("Resim eksik (%1): verisi pikselleri bitmeden sona "
                                   "eriyor.")
                        .arg(mimeType));
    if (isOfKind(mimeType, PictureKind::Png)) {
        if (std::optional<Bitmap> bitmap =
                decodeTruecolourPng(bytes, kMaxPicturePixels, progress, digest))
            return std::move(*bitmap);
    }
    return decodeWithQt(mimeType, bytes);
}

} // namespace

bool isVectorFormat(const QString& mimeType) {
    return isOfKind(mimeType, PictureKind::Svg);
}

Bitmap clipboardBitmap(const QString& mimeType, const QByteArray& bytes, RowProgress* progress,
                       std::optional<std::uint64_t>* digest) {
    if (!isVectorFormat(mimeType))
        return decodeRaster(mimeType, bytes, progress, digest);
    const VectorPicture vector = VectorPicture::fromSvg(bytes); // refuses one too large
    if (vector.size().isEmpty())
        throw Error(QStringLiteral("Vektör resmin boyutu yok."));
    Bitmap drawn = vector.render();
    if (drawn.isEmpty())
        throw Error(QStringLiteral("Vektör resim çizilemedi."));
    return drawn;
}

VectorPicture VectorPicture::fromSvg(const QByteArray& bytes) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        throw Error(QStringLiteral("Vektör resim okunamadı."));
    const QSize size = renderer.defaultSize();
    if (size.width() < 0 || size.height() < 0)
        throw Error(QStringLiteral("Vektör resmin boyutu yok."));
    checkClaimedSize(size);
    VectorPicture picture;
    picture.bytes_ = bytes;
    picture.size_ = size;
    return picture;
}

Bitmap VectorPicture::render() const {
    Bitmap bitmap(size_.width(), size_.height());
    if (bitmap.isEmpty())
        return bitmap;
    QImage target(bitmap.scanLine(0), bitmap.width(), bitmap.height(), qsizetype(bitmap.stride()),
                  QImage::Format_RGB32);
    QSvgRenderer renderer(bytes_);
    QPainter painter(&target);
    renderer.render(&painter, QRectF(0, 0, size_.width(), size_.height()));
    return bitmap;
}

Picture::Picture(const Picture& other) : graphic_(other.graphic_) {
    watchBitmap();
}

Picture& Picture::operator=(const Picture& other) {
    if (this != &other) {
        auto copy = other.graphic_;
        // Through none, so that the held bitmap is replaced and not assigned to (which
        // would tell the handler a second time).
        graphic_ = std::monostate();
        graphic_ = std::move(copy);
        watchBitmap();
        notify();
    }
    return *this;
}

void Picture::watchBitmap() {
    if (Bitmap* b = std::get_if<Bitmap>(&graphic_))
        b->setChangeHandler([this] { notify(); });
}

Bitmap& Picture::bitmap() {
    if (!holdsBitmap()) {
        graphic_.emplace<Bitmap>();
        watchBitmap();
        notify();
    }
    return std::get<Bitmap>(graphic_);
}

int Picture::width() const {
    if (const Bitmap* b = std::get_if<Bitmap>(&graphic_))
        return b->width();
    if (const VectorPicture* v = vector())
        return v->size().width();
    return 0;
}

int Picture::height() const {
    if (const Bitmap* b = std::get_if<Bitmap>(&graphic_))
        return b->height();
    if (const VectorPicture* v = vector())
        return v->size().height();
    return 0;
}

void Picture::assign(const Bitmap& bitmap) {
    if (Bitmap* held = std::get_if<Bitmap>(&graphic_)) {
        *held = bitmap; // tells the handler itself
        return;
    }
    graphic_.emplace<Bitmap>(bitmap);
    watchBitmap();
    notify();
}

void Picture::assign(Bitmap&& bitmap) {
    if (Bitmap* held = std::get_if<Bitmap>(&graphic_)) {
        *held = std::move(bitmap); // keeps the held bitmap's handler and tells it
        return;
    }
    graphic_.emplace<Bitmap>(std::move(bitmap));
    watchBitmap();
    notify();
}

void Picture::assign(const VectorPicture& vector) {
    graphic_ = vector;
    notify();
}

void Picture::clear() {
    graphic_ = std::monostate();
    notify();
}

void Picture::loadFromClipboardFormat(const QString& mimeType, const QByteArray& bytes,
                                      RowProgress* progress) {
    // Decode first: the old graphic stays when this throws.
    if (isVectorFormat(mimeType)) {
        VectorPicture vector = VectorPicture::fromSvg(bytes);
        graphic_ = std::move(vector);
    } else {
        Bitmap bitmap = decodeRaster(mimeType, bytes, progress);
        graphic_.emplace<Bitmap>(std::move(bitmap));
        watchBitmap();
    }
    notify();
}

void Picture::setChangeHandler(std::function<void()> handler) {
    onChange_ = std::move(handler);
    watchBitmap();
}

} // namespace velamo
