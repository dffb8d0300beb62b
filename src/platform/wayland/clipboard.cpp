/*
 * Hands fetched selections to the capture by two ways: the fetcher's callback delivers those that
 * come while running, and fetchNow answers a direct read. The content read at start-up waits in
 * initial_ for the first such read.
 */
#include "platform/wayland/clipboard.h"

namespace velamo {
namespace {

constexpr int kWaitMs = 3000;
ClipboardHolding holdingOf(SelectionContent content) {
    return {std::move(content.formats), std::move(content.fetchedFormat), std::move(content.bytes)};
}

} // namespace

WaylandClipboard::WaylandClipboard(std::unique_ptr<DataControl> control, TransferLimits limits)
    : fetcher_(std::move(control), limits) {
    // With nothing waiting, content of any size passes. Otherwise the sum may reach the limit but
    // not exceed it: at 64 MiB, 60 waiting and 5 new means the new one is dropped.
    fetcher_.onFetched = [this, maxWaiting = limits.maxWaitingBytes](SelectionContent content) {
        // A burst faster than the capture is not kept whole in memory.
        if (holdingsWaiting() > 0 && bytesWaiting() + content.bytes.size() > maxWaiting) {
            qWarning("Velamo: a clipboard change was skipped (the queue was full); %zu "
                     "skipped so far",
                     ++dropped_);
            return;
        }
        deliverHolding(holdingOf(std::move(content)));
    };
}

void WaylandClipboard::setFetchChooser(FetchChooser chooser) {
    // The base gets its copy before the chooser is moved into the fetcher.
    Clipboard::setFetchChooser(chooser);
    initial_ = fetcher_.start(std::move(chooser), kWaitMs);
}

ClipboardHolding WaylandClipboard::fetchNow() {
    // The exchange empties initial_, so start-up content is handed out once.
    if (std::optional<SelectionContent> first = std::exchange(initial_, std::nullopt))
        return holdingOf(std::move(*first));
    std::optional<SelectionContent> now = fetcher_.readNow(kWaitMs);
    return now ? holdingOf(std::move(*now)) : ClipboardHolding{};
}

} // namespace velamo
