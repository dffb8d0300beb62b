#include "platform/wayland/clipboard.h"

namespace velamo {

WaylandClipboard::WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits)
    : fetcher_(std::move(control), limits) {
    fetcher_.onFetched = [this, maxWaiting = limits.maxWaitingBytes](ClipboardHolding content) {
        // A burst faster than the capture is not kept whole in memory.
        if (holdingsWaiting() > 0 && bytesWaiting() + content.bytes.size() > maxWaiting) {
            qWarning("Velamo: a clipboard change was skipped (the queue was full); %zu "
                     "skipped so far",
                     ++dropped_);
            return;
        }
        deliverHolding(std::move(content));
    };
    fetcher_.onAskedFailed = [this] { emit readFailed(); };
}

void WaylandClipboard::setFetchChooser(FetchChooser chooser) {
    Clipboard::setFetchChooser(chooser);
    fetcher_.start(std::move(chooser));
}

} // namespace velamo
