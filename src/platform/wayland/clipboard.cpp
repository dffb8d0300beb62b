#include "platform/wayland/clipboard.h"

namespace velamo {

WaylandClipboard::WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits)
    : fetcher_(std::move(control), limits) {
    fetcher_.onFetched = [this](ClipboardHolding content) { deliverHolding(std::move(content)); };
    fetcher_.onAskedFailed = [this] { emit readFailed(); };
    fetcher_.bytesHeld = [this] { return bytesWaiting(); };
    fetcher_.capturedFormat = [this] { return capturedFormat(); };
}

void WaylandClipboard::setTextChooser(TextChooser chooser) {
    Clipboard::setTextChooser(chooser);
    fetcher_.setTextChooser(std::move(chooser));
}

void WaylandClipboard::setFetchChooser(FetchChooser chooser) {
    Clipboard::setFetchChooser(chooser);
    fetcher_.start(std::move(chooser));
}

} // namespace velamo
