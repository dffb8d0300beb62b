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
