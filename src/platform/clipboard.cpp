#include "platform/clipboard.h"

#include "raster/picture_formats.h"

#include <QMetaObject>

#include <algorithm>

namespace velamo {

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

void Clipboard::setCapturing(bool on) {
    if (capturing_ == on)
        return;
    capturing_ = on;
    if (on)
        return;
    // From the loop, so that the code that ended the capture finishes before a new one.
    if (!waiting_.empty())
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
    roomMade();
    captureEnded();
}

std::int64_t Clipboard::bytesWaiting() const {
    std::int64_t bytes = 0;
    for (const ClipboardHolding& h : waiting_)
        bytes += h.byteCount();
    return bytes;
}

void Clipboard::deliverHolding(ClipboardHolding holding) {
    waiting_.push_back(std::move(holding));
    // From the loop: the backend finishes its own event first.
    if (waiting_.size() == 1)
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
}

void Clipboard::deliverNext() {
    // A capture reads one holding at a time: the next one waits until it has ended.
    if (waiting_.empty() || capturing_)
        return;
    const ClipboardHolding holding = std::move(waiting_.front());
    waiting_.pop_front();
    if (!waiting_.empty())
        QMetaObject::invokeMethod(this, &Clipboard::deliverNext, Qt::QueuedConnection);
    roomMade();
    if (!holding.formats.isEmpty() || holding.asked)
        emit changed(holding);
}

QStringList capturedFirst(QStringList wanted, const QString& captured) {
    const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const QString& f) {
        return !captured.isEmpty() && mimeBaseType(f) == captured;
    });
    if (it != wanted.end())
        std::rotate(wanted.begin(), it, it + 1);
    return wanted;
}

} // namespace velamo
