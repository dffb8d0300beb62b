#include "platform/wayland/selection_fetcher.h"

#include "platform/format_picker.h"
#include "platform/wayland/pipe_read.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace velamo {
namespace {

Q_LOGGING_CATEGORY(lcClipboard, "velamo.clipboard", QtWarningMsg)

// Whether formats are fewer than those before, and all among them.
bool someOf(const QStringList& formats, const QStringList& before) {
    return formats.size() < before.size() &&
           std::all_of(formats.begin(), formats.end(),
                       [&](const QString& f) { return before.contains(f); });
}

// Let go from the loop: it may be the one whose signal is being handled.
void dropNotifier(std::unique_ptr<QSocketNotifier>& notifier) {
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

// One selection's fetch: the chooser's formats asked for in turn.
class SelectionFetcher::Fetch {
  public:
    Fetch(SelectionFetcher& owner, std::shared_ptr<DataOffer> offer, QString takeover)
        : owner_(owner), offer_(std::move(offer)) {
        content_.takeover = std::move(takeover);
        if (!offer_)
            return; // an asked read of an empty selection: the capture then finds nothing
        content_.formats = offer_->formats();
        QStringList chosen = owner.chooser_ ? owner.chooser_(offer_->formats()) : QStringList();
        if (!content_.takeover.isEmpty() && owner.capturedFormat)
            chosen = capturedFirst(chosen, owner.capturedFormat());
        QStringList wanted;
        for (const QString& format : chosen) {
            if (offer_->formats().contains(format))
                wanted.push_back(format);
        }
        picker_ = FormatPicker(wanted);
        if (owner.textChooser_)
            textWanted_ = owner.textChooser_(content_.formats);
        if (!content_.formats.contains(textWanted_))
            textWanted_.clear();
        // Nothing wanted (text, no picture): handed over with its formats alone.
        if (picker_.more()) {
            done_ = false;
            askNext();
        }
    }

    bool running() const { return !done_; }
    std::int64_t bytesHeld() const {
        return content_.bytes.size() + picker_.bytesHeld() + (read_ ? read_->bytes().size() : 0);
    }
    void tick(std::int64_t nowMs) {
        if (!underWay())
            return;
        read_->tick(nowMs);
        if (!underWay())
            settle();
    }
    FetchEnd end() {
        if (skipped_)
            return {FetchEnd::Kind::Skipped, {}, skipped_.value()};
        if (!failure_.isEmpty())
            return {FetchEnd::Kind::Failed, {}, failure_};
        return {FetchEnd::Kind::Fetched, std::move(content_), {}};
    }

    const std::shared_ptr<DataOffer>& offer() const { return offer_; }
    bool underWay() const { return read_ && read_->state() == PipeRead::State::Reading; }
    void replaced(std::int64_t nowMs) {
        if (read_)
            read_->replaced(nowMs);
    }
    void giveWay(const QString& why) {
        dropNotifier(notifier_);
        read_.reset();
        picker_ = FormatPicker();
        skipped_ = why;
        done_ = true;
    }

  private:
    void askNext() { startRead(picker_.next()); }
    void startRead(const QString& format) {
        dropNotifier(notifier_);
        reading_ = format;
        // Asked at once: the offer is readable only until the next selection.
        read_ = std::make_unique<PipeRead>(offer_->receive(reading_), owner_.limits_,
                                           owner_.queue_.nowMs());
        if (read_->fd() < 0) {
            settle();
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(read_->fd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &owner_, [this] {
            read_->readAvailable(owner_.queue_.nowMs());
            if (!underWay())
                settle();
            owner_.queue_.settle(); // may end this fetch
        });
    }

    // After a read ended: the holding is complete, or the next format is asked for.
    void settle() {
        dropNotifier(notifier_);
        std::unique_ptr<PipeRead> read = std::move(read_);
        done_ = true;
        if (readingText_) {
            // Without it (a failed read) the capture judges the holding as text.
            readingText_ = false;
            content_.textFormat = reading_;
            if (read->state() != PipeRead::State::Failed)
                content_.text = read->bytes();
            return;
        }
        // A source that fails one format is not asked for more.
        const bool failed = read->state() == PipeRead::State::Failed;
        if (!failed && !picker_.answer(reading_, read->bytes()) && picker_.more() &&
            offer_ == owner_.latest_) {
            // (A newer selection has taken the offer's place: it can no longer be read.)
            qCDebug(lcClipboard) << "no picture under" << reading_ << "(" << read->bytes().size()
                                 << "bytes )";
            done_ = false;
            askNext();
            return;
        }
        if (std::optional<PickedFormat> picked = picker_.result()) {
            content_.fetchedFormat = std::move(picked->format);
            content_.bytes = std::move(picked->bytes);
            // The text beside it, while the offer can still be read.
            if (!textWanted_.isEmpty() && offer_ == owner_.latest_) {
                readingText_ = true;
                done_ = false;
                startRead(textWanted_);
            }
        } else {
            failure_ = failed ? read->failure()
                              : QStringLiteral("the source answered the picture with nothing");
        }
    }

    SelectionFetcher& owner_;
    std::shared_ptr<DataOffer> offer_;
    ClipboardHolding content_;
    FormatPicker picker_; // the formats still to ask for, and the best answer so far
    QString reading_;     // the format of the read under way
    QString textWanted_;  // read once the picture is
    bool readingText_ = false;
    std::unique_ptr<PipeRead> read_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool done_ = true;
    QString failure_; // why nothing could be read, when done without content
    std::optional<QString> skipped_;
};

SelectionFetcher::SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits)
    : control_(std::move(control)), limits_(limits),
      queue_(limits, {[this](ClipboardHolding holding) {
                          if (onFetched)
                              onFetched(std::move(holding));
                      },
                      [this] {
                          if (onAskedFailed)
                              onAskedFailed();
                      },
                      [this] { return bytesHeld ? bytesHeld() : std::int64_t(0); }}) {
    // The selection there at connection came before anyone listened.
    latest_ = control_->selection();
    control_->onSelection = [this](std::shared_ptr<DataOffer> offer) {
        selected(std::move(offer));
    };
}

SelectionFetcher::~SelectionFetcher() {
    control_->onSelection = nullptr;
}

FetchQueue<SelectionFetcher::Fetch>::Start
SelectionFetcher::fetchOf(std::shared_ptr<DataOffer> offer, QString takeover) {
    return [this, offer = std::move(offer), takeover = std::move(takeover)] {
        return std::make_unique<Fetch>(*this, offer, takeover);
    };
}

void SelectionFetcher::start(Chooser chooser) {
    chooser_ = std::move(chooser);
    started_ = true;
    if (latest_) {
        qCDebug(lcClipboard) << "notice of the selection there at start";
        queue_.announce(fetchOf(latest_, {}));
    }
    queue_.settle();
}

void SelectionFetcher::selected(std::shared_ptr<DataOffer> offer) {
    const std::int64_t now = queue_.nowMs();
    // With data control the compositor clears the selection when its source goes away; a
    // selection right after that may be a clipboard manager keeping that content. One that
    // came with the clear, in the same read, is a program replacing its own copy (GTK
    // drops its source before it sets the next): a manager answers the clear only after
    // it has heard of it.
    // A manager offers what it kept of that content: some of its formats, not all (it keeps
    // one or a few). A program that copies after the clipboard was emptied (a script that
    // clears it before each copy) offers all of its own: that is a copy.
    QString takeover;
    if (offer && clearedMs_ && !clearedInThisRead_ && now - *clearedMs_ <= kTakeoverMs &&
        someOf(offer->formats(), clearedFormats_))
        takeover = QStringLiteral("its source had just gone away");
    if (!offer && latest_)
        clearedFormats_ = latest_->formats();
    clearedMs_ = offer ? std::nullopt : std::optional<std::int64_t>(now);
    if (!offer && !clearedInThisRead_) {
        clearedInThisRead_ = true;
        QTimer::singleShot(0, this, [this] { clearedInThisRead_ = false; });
    }
    latest_ = offer;
    queue_.forEach([&](Fetch& fetch) {
        if (fetch.offer() != offer)
            fetch.replaced(now);
    });
    if (!started_)
        return;
    qCDebug(lcClipboard) << "notice" << (offer ? "of a selection" : "of no selection") << "at"
                         << now;
    // An empty selection: nothing to capture.
    queue_.announce(offer ? fetchOf(std::move(offer), takeover) : FetchQueue<Fetch>::Start{});
    queue_.settle();
}

void SelectionFetcher::roomMade() {
    queue_.settle();
}

void SelectionFetcher::readNow() {
    if (!started_)
        return;
    if (queue_.readLatest(fetchOf(latest_, {})))
        queue_.settle();
}

} // namespace velamo
