#include "platform/qt/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

namespace velamo {

QtClipboard::QtClipboard(QObject* parent) : Clipboard(parent) {
    // dataChanged is the CLIPBOARD selection only; PRIMARY (mouse selection) never counts.
    // Our own copy (qt/clipboard_offer.h) is no change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!QGuiApplication::clipboard()->ownsClipboard())
            reportChange();
    });
}

QStringList QtClipboard::formats() const {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? withoutSystemTargets(mime->formats()) : QStringList();
}

QByteArray QtClipboard::data(const QString& mimeType) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(mimeType))
        return {};
    QByteArray bytes = mime->data(mimeType);
    if (!bytes.isEmpty() || !mimeType.startsWith(QLatin1String("image/")))
        return bytes;

    if (!QImageWriter::supportedMimeTypes().contains(mimeType.toLatin1()))
        return {};
    const QImage image = clipboard->image(QClipboard::Clipboard);
    if (image.isNull())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray());
    writer.setFormat(QImageWriter::imageFormatsForMimeType(mimeType.toLatin1()).value(0));
    writer.setQuality(100);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace velamo
