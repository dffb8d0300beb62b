#include "platform/qt/clipboard.h"

#include "platform/format_picker.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

#include <utility>

namespace velamo {

void AskedClipboard::open() {
    if (openCount_ == 0 && !openNow())
        throw ClipboardOpenError();
    ++openCount_;
}

void AskedClipboard::close() {
    if (openCount_ == 0)
        return;
    if (--openCount_ == 0)
        closeNow();
}

ClipboardHolding AskedClipboard::read(bool asked) {
    ClipboardHolding holding;
    holding.asked = asked;
    holding.formats = formats();
    const QStringList wanted = chooser() ? chooser()(holding.formats) : QStringList();
    if (wanted.isEmpty())
        return holding; // text, sound or no picture: nothing to read
    open();
    struct Closer {
        AskedClipboard& clipboard;
        ~Closer() { clipboard.close(); }
    } closer{*this};
    FormatPicker picker(wanted);
    while (picker.more()) {
        const QString format = picker.next();
        if (picker.answer(format, data(format)))
            break;
    }
    if (std::optional<PickedFormat> picked = picker.result()) {
        holding.fetchedFormat = std::move(picked->format);
        holding.bytes = std::move(picked->bytes);
        const QString text = textChooser() ? textChooser()(holding.formats) : QString();
        if (!text.isEmpty() && holding.formats.contains(text)) {
            holding.textFormat = text;
            holding.text = data(text);
        }
    }
    return holding;
}

void AskedClipboard::reportChange() {
    if (capturing()) {
        changePending_ = true;
        return;
    }
    // When the owner exits, X11 drops its data and Qt reports a change to nothing: that is
    // no new content, so it starts no capture.
    ClipboardHolding holding = read(false);
    if (!holding.formats.isEmpty())
        emit changed(holding);
}

void AskedClipboard::captureEnded() {
    if (!std::exchange(changePending_, false))
        return;
    // Queued, so that the code that ended the capture finishes before a new one starts.
    QMetaObject::invokeMethod(this, &AskedClipboard::reportChange, Qt::QueuedConnection);
}

QtClipboard::QtClipboard(QObject* parent) : AskedClipboard(parent) {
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
    // An absent type stops here, so the image fallback never makes up a format that was not
    // offered.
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
    // The buffer writes straight into bytes, which is still empty at this point.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray());
    // The writer wants a format name, not a MIME type: image/png becomes png.
    writer.setFormat(QImageWriter::imageFormatsForMimeType(mimeType.toLatin1()).value(0));
    writer.setQuality(100);
    // A failed write may leave part of an image in bytes, so an empty result is returned instead.
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace velamo
