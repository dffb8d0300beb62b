#include "platform/wayland/selection_fetcher.h"

#include "raster/cut_off.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

namespace velamo {
namespace {

Q_LOGGING_CATEGORY(lcClipboard, "velamo.clipboard", QtWarningMsg)

constexpr int kTickMs = 200;
// A clipboard manager takes the content of a source that went away within this long.
constexpr std::int64_t kTakeoverMs = 500;

// The MIME type without parameters, lower-cased, as the format checks know it.
QString baseType(const QString& mimeType) {
    return mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// Let go from the loop: it may be the one whose signal is being handled.
void dropNotifier(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

struct SelectionFetcher::Fetch {
    ClipboardHolding content;
    std::shared_ptr<DataOffer> offer;
    QStringList wanted; // the formats still to ask for, best first
    QString reading;    // the format of the read under way
    std::unique_ptr<PipeRead> read;
    std::unique_ptr<QSocketNotifier> notifier;
    // The best answer that was not empty, kept while better formats are asked for.
    QString bestFormat;
    QByteArray best;
    bool done = false;
    bool skipped = false; // given up to keep the bound: counted, not handed over
    QString failure;      // why nothing could be read, when done without content

    bool underWay() const { return read && read->state() == PipeRead::State::Reading; }
    std::int64_t gathered() const {
        return content.bytes.size() + best.size() + (read ? read->bytes().size() : 0);
    }
};

SelectionFetcher::SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits)
    : control_(std::move(control)), limits_(limits) {
    clock_.start();
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &SelectionFetcher::tick);
    // The selection there at connection came before anyone listened.
    latest_ = control_->selection();
    if (latest_)
        waiting_ = Waiting{latest_, false, {}};
    control_->onSelection = [this](std::shared_ptr<DataOffer> offer) {
        selected(std::move(offer));
    };
}

SelectionFetcher::~SelectionFetcher() {
    control_->onSelection = nullptr;
}

void SelectionFetcher::start(Chooser chooser) {
    chooser_ = std::move(chooser);
    started_ = true;
    deliver();
}

void SelectionFetcher::selected(std::shared_ptr<DataOffer> offer) {
    const std::int64_t now = nowMs();
    // With data control the compositor clears the selection when its source goes away; a
    // selection right after that may be a clipboard manager keeping that content. One that
    // came with the clear, in the same read, is a program replacing its own copy (GTK
    // drops its source before it sets the next): a manager answers the clear only after
    // it has heard of it.
    QString takeover;
    if (offer && clearedMs_ && !clearedInThisRead_ && now - *clearedMs_ <= kTakeoverMs)
        takeover = QStringLiteral("its source had just gone away");
    clearedMs_ = offer ? std::nullopt : std::optional<std::int64_t>(now);
    if (!offer && !clearedInThisRead_) {
        clearedInThisRead_ = true;
        QTimer::singleShot(0, this, [this] { clearedInThisRead_ = false; });
    }
    latest_ = offer;
    for (auto& fetch : fetches_) {
        if (fetch->read && fetch->offer != offer)
            fetch->read->replaced(now);
    }
    if (waiting_) {
        const bool asked = waiting_->asked;
        waiting_.reset();
        skip("replaced while no more could be held");
        if (asked && onAskedFailed)
            onAskedFailed();
    }
    if (!offer)
        return; // the selection became empty: nothing to capture
    waiting_ = Waiting{std::move(offer), false, takeover};
    deliver();
}

bool SelectionFetcher::hasRoom() const {
    if (fetches_.size() >= kMaxFetching)
        return false;
    // The bound covers what is fetched and what waits for the capture.
    std::int64_t held = bytesHeld ? bytesHeld() : 0;
    for (const auto& fetch : fetches_)
        held += fetch->gathered();
    return held < limits_.maxWaitingBytes;
}

void SelectionFetcher::skip(const char* why) {
    ++skipped_;
    qWarning("Velamo: a clipboard change was skipped (%s); %d skipped so far", why, skipped_);
}

void SelectionFetcher::begin(const Waiting& what) {
    auto fetch = std::make_unique<Fetch>();
    fetch->offer = what.offer;
    fetch->content.asked = what.asked;
    fetch->content.takeover = what.takeover;
    if (!what.offer) {
        // An asked read of an empty selection: the capture then finds nothing.
        fetch->done = true;
    } else {
        fetch->content.formats = what.offer->formats();
        const QStringList chosen = chooser_ ? chooser_(what.offer->formats()) : QStringList();
        for (const QString& format : chosen) {
            if (what.offer->formats().contains(format))
                fetch->wanted.push_back(format);
        }
        // Nothing wanted (text, no picture): handed over with its formats alone.
        fetch->done = fetch->wanted.isEmpty();
    }
    Fetch& made = *fetch;
    fetches_.push_back(std::move(fetch));
    if (!made.done)
        askNext(made);
}

void SelectionFetcher::askNext(Fetch& fetch) {
    dropNotifier(fetch.notifier);
    fetch.reading = fetch.wanted.takeFirst();
    // Asked at once: the offer is readable only until the next selection.
    fetch.read = std::make_unique<PipeRead>(fetch.offer->receive(fetch.reading), limits_, nowMs());
    if (fetch.read->fd() < 0) {
        settle(fetch);
        return;
    }
    fetch.notifier = std::make_unique<QSocketNotifier>(fetch.read->fd(), QSocketNotifier::Read);
    Fetch* raw = &fetch;
    connect(fetch.notifier.get(), &QSocketNotifier::activated, this, [this, raw] {
        readPipe(*raw);
        keepBound();
        deliver();
    });
}

void SelectionFetcher::keepBound() {
    std::int64_t held = bytesHeld ? bytesHeld() : 0;
    for (const auto& fetch : fetches_)
        held += fetch->gathered();
    // The newest reads give way; the first in line is the capture's next, bound by
    // maxBytes alone, and finished ones only wait for it.
    for (auto it = fetches_.rbegin(); held > limits_.maxWaitingBytes && it + 1 != fetches_.rend();
         ++it) {
        Fetch& fetch = **it;
        if (fetch.done)
            continue;
        held -= fetch.gathered();
        dropNotifier(fetch.notifier);
        fetch.read.reset();
        fetch.best.clear();
        fetch.done = fetch.skipped = true;
        skip("the bytes waiting passed the bound while it was read");
    }
}

void SelectionFetcher::readPipe(Fetch& fetch) {
    fetch.read->readAvailable(nowMs());
    if (!fetch.underWay())
        settle(fetch);
}

void SelectionFetcher::settle(Fetch& fetch) {
    dropNotifier(fetch.notifier);
    std::unique_ptr<PipeRead> read = std::move(fetch.read);
    if (read->state() == PipeRead::State::Failed) {
        // A source that fails one format is not asked for more.
        fetch.wanted.clear();
        if (fetch.best.isEmpty())
            fetch.failure = read->failure();
    } else if (looksDecodable(baseType(fetch.reading), read->bytes())) {
        fetch.content.fetchedFormat = fetch.reading;
        fetch.content.bytes = read->bytes();
        fetch.best.clear();
        fetch.done = true;
        return;
    } else {
        if (fetch.best.isEmpty() && !read->bytes().isEmpty()) {
            fetch.bestFormat = fetch.reading;
            fetch.best = read->bytes();
        }
        // A newer selection has taken the offer's place: it can no longer be read.
        if (!fetch.wanted.isEmpty() && fetch.offer == latest_) {
            qCDebug(lcClipboard) << "no picture under" << fetch.reading << "("
                                 << read->bytes().size() << "bytes ): asking for"
                                 << fetch.wanted.front();
            askNext(fetch);
            return;
        }
        if (fetch.best.isEmpty())
            fetch.failure = QStringLiteral("the source answered the picture with nothing");
    }
    // None looked like its picture: the best answer goes, and the capture says what is wrong.
    fetch.content.fetchedFormat = fetch.bestFormat;
    fetch.content.bytes = std::move(fetch.best);
    fetch.done = true;
}

void SelectionFetcher::tick() {
    for (auto& fetch : fetches_) {
        if (!fetch->underWay())
            continue;
        fetch->read->tick(nowMs());
        if (!fetch->underWay())
            settle(*fetch);
    }
    // Room may also come from the capture letting a holding go without closing.
    deliver();
}

void SelectionFetcher::deliver() {
    for (;;) {
        while (!fetches_.empty() && fetches_.front()->done) {
            std::unique_ptr<Fetch> done = std::move(fetches_.front());
            fetches_.pop_front();
            if (done->skipped) {
                if (done->content.asked && onAskedFailed)
                    onAskedFailed();
                continue;
            }
            if (!done->failure.isEmpty()) {
                qWarning("Velamo: clipboard content not read: %s", qPrintable(done->failure));
                if (done->content.asked && onAskedFailed)
                    onAskedFailed();
                continue;
            }
            // The paste button asked for it: whatever it holds is no takeover.
            if (done->content.asked)
                done->content.takeover.clear();
            if (onFetched)
                onFetched(std::move(done->content));
        }
        if (!waiting_ || !started_ || !hasRoom())
            break;
        begin(*std::exchange(waiting_, std::nullopt));
    }
    // The tick gives up stalled sources, and looks for room while a selection waits.
    bool ticking = waiting_ && started_;
    for (const auto& fetch : fetches_)
        ticking = ticking || fetch->underWay();
    if (!ticking)
        tick_.stop();
    else if (!tick_.isActive())
        tick_.start();
}

void SelectionFetcher::readNow() {
    if (latest_ && !fetches_.empty() && fetches_.back()->offer == latest_) {
        fetches_.back()->content.asked = true;
        return;
    }
    if (latest_ && waiting_) {
        waiting_->asked = true;
        return;
    }
    if (!latest_) {
        begin(Waiting{nullptr, true, {}});
        deliver();
        return;
    }
    waiting_ = Waiting{latest_, true, {}};
    deliver();
}

} // namespace velamo
