#include "platform/clipboard.h"

#include "raster/error.h"

#include <QMetaObject>

namespace velamo {

void Clipboard::open() {
    if (openCount_ == 0 && !openNow())
        throw ClipboardOpenError();
    ++openCount_;
}

void Clipboard::close() {
    if (openCount_ == 0)
        return;
    if (--openCount_ > 0)
        return;
    closeNow();
    current_.reset();
    if (!waiting_.empty())
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
    if (changePending_) {
        changePending_ = false;
        // Queued, so that the code that closed finishes before a new capture starts.
        QMetaObject::invokeMethod(this, &Clipboard::emitIfOffered, Qt::QueuedConnection);
    }
}

bool Clipboard::isSystemTarget(const QString& format) {
    static const QStringList kTargets{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                      QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                      QStringLiteral("application/x-qt-image")};
    return kTargets.contains(format);
}

QStringList Clipboard::withoutSystemTargets(const QStringList& formats) {
    QStringList kept;
    kept.reserve(formats.size());
    for (const QString& f : formats) {
        if (!isSystemTarget(f))
            kept.push_back(f);
    }
    return kept;
}

QStringList Clipboard::formats() const {
    return current().formats;
}

QByteArray Clipboard::data(const QString& mimeType) const {
    const ClipboardHolding& holding = current();
    return mimeType == holding.fetchedFormat ? holding.bytes : QByteArray();
}

const ClipboardHolding& Clipboard::current() const {
    // Outside a delivered holding a fetching backend knows nothing without asking.
    static const ClipboardHolding kNothing;
    return current_ ? *current_ : kNothing;
}

void Clipboard::readCurrent() {
    // Asking backends read when the capture asks: the capture is all there is to start.
    QMetaObject::invokeMethod(this, &Clipboard::changed, Qt::QueuedConnection);
}

std::int64_t Clipboard::bytesWaiting() const {
    std::int64_t bytes = 0;
    for (const ClipboardHolding& h : waiting_)
        bytes += h.bytes.size();
    return bytes;
}

void Clipboard::deliverHolding(ClipboardHolding holding) {
    waiting_.push_back(std::move(holding));
    // From the loop: the backend finishes its own event first.
    if (waiting_.size() == 1)
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
}

void Clipboard::deliverNext() {
    // A capture reads a content that does not change under it: the next one waits until
    // the clipboard is closed.
    if (waiting_.empty() || openCount_ > 0)
        return;
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    if (!waiting_.empty())
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
    if (!current_->formats.isEmpty() || current_->asked)
        emit changed();
    if (openCount_ == 0)
        current_.reset();
}

void Clipboard::reportChange() {
    if (openCount_ > 0) {
        changePending_ = true;
        return;
    }
    emitIfOffered();
}

void Clipboard::emitIfOffered() {
    // When the owner exits, X11 drops its data and Qt reports a change to nothing: that is
    // no new content, so it starts no capture.
    if (openCount_ > 0) {
        changePending_ = true;
        return;
    }
    if (!formats().isEmpty())
        emit changed();
}

} // namespace velamo
