#include "platform/wayland/selection_fetcher.h"

#include <QSocketNotifier>

namespace velamo {
namespace {

constexpr int kTickMs = 200;
// Fetches kept at once at most: a flood is not kept whole.
constexpr std::size_t kMaxFetches = 32;

} // namespace

struct SelectionFetcher::Fetch {
    ClipboardHolding content;
    std::shared_ptr<DataOffer> offer;
    bool cleared = false;           // the selection became empty here
    std::unique_ptr<PipeRead> read; // null when no bytes are wanted
    std::unique_ptr<QSocketNotifier> notifier;

    bool finished() const { return !read || read->state() != PipeRead::State::Reading; }
};

SelectionFetcher::SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits)
    : control_(std::move(control)), limits_(limits) {
    clock_.start();
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &SelectionFetcher::tick);
    // The selection there at connection came before anyone listened.
    waiting_ = control_->selection();
    if (waiting_)
        latest_ = *waiting_;
    control_->onSelection = [this](std::shared_ptr<DataOffer> offer) {
        selected(std::move(offer));
    };
}

SelectionFetcher::~SelectionFetcher() {
    control_->onSelection = nullptr;
}

void SelectionFetcher::selected(std::shared_ptr<DataOffer> offer) {
    latest_ = offer;
    if (!started_) {
        waiting_ = std::move(offer);
        return;
    }
    begin(offer);
}

void SelectionFetcher::begin(const std::shared_ptr<DataOffer>& offer, bool asked) {
    auto fetch = std::make_unique<Fetch>();
    fetch->offer = offer;
    fetch->content.asked = asked;
    if (!offer) {
        fetch->cleared = true;
    } else {
        fetch->content.formats = offer->formats();
        const QStringList wanted = chooser_ ? chooser_(offer->formats()) : QStringList();
        const QString format = wanted.isEmpty() ? QString() : wanted.front();
        if (!format.isEmpty() && offer->formats().contains(format)) {
            fetch->content.fetchedFormat = format;
            // Asked at once: the offer is readable only until the next selection.
            fetch->read = std::make_unique<PipeRead>(offer->receive(format), limits_, nowMs());
            if (fetch->read->fd() >= 0) {
                fetch->notifier =
                    std::make_unique<QSocketNotifier>(fetch->read->fd(), QSocketNotifier::Read);
                Fetch* raw = fetch.get();
                connect(fetch->notifier.get(), &QSocketNotifier::activated, this,
                        [this, raw] { readPipe(*raw); });
                tick_.start();
            }
        }
    }
    fetches_.push_back(std::move(fetch));
    if (fetches_.size() > kMaxFetches)
        fetches_.pop_front();
    deliver();
}

void SelectionFetcher::readPipe(Fetch& fetch) {
    fetch.read->readAvailable(nowMs());
    if (fetch.finished()) {
        fetch.notifier.reset();
        deliver();
    }
}

void SelectionFetcher::tick() {
    for (auto& fetch : fetches_) {
        if (fetch->read)
            fetch->read->tick(nowMs());
    }
    deliver();
}

void SelectionFetcher::deliver() {
    while (!fetches_.empty() && fetches_.front()->finished()) {
        std::unique_ptr<Fetch> done = std::move(fetches_.front());
        fetches_.pop_front();
        if (done->cleared && !done->content.asked) {
            // The selection became empty: nothing to capture.
        } else if (done->read && done->read->state() == PipeRead::State::Failed) {
            qWarning("Velamo: clipboard content not read: %s", qPrintable(done->read->failure()));
            if (done->content.asked && onAskedFailed)
                onAskedFailed();
        } else {
            if (done->read)
                done->content.bytes = done->read->bytes();
            if (onFetched)
                onFetched(std::move(done->content));
        }
    }
    bool reading = false;
    for (const auto& fetch : fetches_)
        reading = reading || !fetch->finished();
    if (!reading)
        tick_.stop();
}

void SelectionFetcher::start(Chooser chooser) {
    chooser_ = std::move(chooser);
    if (started_)
        return;
    started_ = true;
    if (waiting_ && *waiting_)
        begin(*std::exchange(waiting_, std::nullopt));
}

void SelectionFetcher::readNow() {
    if (!fetches_.empty() && fetches_.back()->offer == latest_) {
        fetches_.back()->content.asked = true;
        return;
    }
    // An empty selection is read as one too: the capture then finds nothing.
    begin(latest_, true);
}

} // namespace velamo
