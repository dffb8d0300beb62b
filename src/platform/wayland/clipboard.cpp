#include "platform/wayland/clipboard.h"

#include <QMetaObject>

namespace velamo {
namespace {

constexpr int kInitialWaitMs = 3000;
constexpr std::size_t kMaxReady = 32;

} // namespace

WaylandClipboard::WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits)
    : fetcher_(std::move(control), limits) {
    fetcher_.onFetched = [this](SelectionContent content) {
        ready_.push_back(std::move(content));
        if (ready_.size() > kMaxReady)
            ready_.pop_front();
        QMetaObject::invokeMethod(this, &WaylandClipboard::deliverReady, Qt::QueuedConnection);
    };
    fetcher_.onCleared = [this] {
        // The paste button then finds the clipboard empty, as it is.
        if (openCount() == 0 && ready_.empty())
            current_ = SelectionContent{};
    };
}

void WaylandClipboard::setFetchChooser(FetchChooser chooser) {
    if (std::optional<SelectionContent> first = fetcher_.start(std::move(chooser), kInitialWaitMs))
        current_ = std::move(*first);
}

QByteArray WaylandClipboard::data(const QString& mimeType) const {
    return mimeType == current_.fetchedFormat ? current_.bytes : QByteArray();
}

void WaylandClipboard::closeNow() {
    if (!ready_.empty())
        QMetaObject::invokeMethod(this, &WaylandClipboard::deliverReady, Qt::QueuedConnection);
}

void WaylandClipboard::deliverReady() {
    // Capture reads a content that does not change under it: a newer one waits until the
    // clipboard is closed.
    if (ready_.empty() || openCount() > 0)
        return;
    current_ = std::move(ready_.front());
    ready_.pop_front();
    if (!ready_.empty())
        QMetaObject::invokeMethod(this, &WaylandClipboard::deliverReady, Qt::QueuedConnection);
    reportChange();
}

} // namespace velamo
