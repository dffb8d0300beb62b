#pragma once
// The queue of holdings a fetching clipboard backend reads, whatever the protocol: each is
// fetched as soon as there is room, a few at once, and handed over in holding order. What
// is fetched and what waits for the capture together stay within the byte bound; while
// there is no room, only the newest holding waits, and one that is replaced meanwhile is
// skipped, counted and logged. The backend only starts a fetch and tells its events to it.
#include "platform/clipboard.h"
#include "platform/status_record.h"
#include "platform/transfer_limits.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velamo {

// How a fetch ended.
struct FetchEnd {
    // Repeated: given up for a later announcement of the same holding, which reads it.
    enum class Kind { Fetched, Failed, Skipped, Repeated };
    Kind kind = Kind::Failed;
    ClipboardHolding holding; // when fetched
    QString why;              // when failed or skipped, for the log
};

// What the queue needs of a backend's fetch (Fetch below):
//   bool running() const;              still gathering
//   std::int64_t bytesHeld() const;    gathered so far
//   void tick(std::int64_t nowMs);     gives up an owner that stopped answering
//   void giveWay(const QString& why);  stops at once, letting go what it gathered; its
//                                      end is then Skipped for why
//   FetchEnd end();                    once not running, called once
template <class Fetch> class FetchQueue {
  public:
    // Starts the fetch of the holding announced (the backend knows which).
    using Start = std::function<std::unique_ptr<Fetch>()>;
    struct Sink {
        std::function<void(ClipboardHolding)> fetched;
        // A read that is no change (Clipboard::readCurrent) could not be done.
        std::function<void()> askedFailed;
        // Fetched and not yet read by the capture.
        std::function<std::int64_t()> bytesWaiting;
    };
    static constexpr std::size_t kMaxFetching = 8;
    static constexpr int kTickMs = 200;

    FetchQueue(TransferLimits limits, Sink sink) : limits_(limits), sink_(std::move(sink)) {
        clock_.start();
        tick_.setInterval(kTickMs);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            for (auto& f : fetching_)
                f.fetch->tick(nowMs());
            settle();
        });
    }

    std::int64_t nowMs() const { return clock_.elapsed(); }

    // A new holding, or none (start empty: the clipboard was cleared). A holding still
    // waiting for room is skipped, unless this is the same holding announced again. A
    // fetch that ends as it starts is handed over at the next settle().
    void announce(Start start, bool repeat = false) {
        ++latest_;
        if (waiting_) {
            const bool asked = waiting_->asked;
            waiting_.reset();
            if (!repeat)
                skip("replaced while the queue was full");
            else if (asked)
                askedAgain_ = true;
        }
        if (!start)
            return;
        waiting_.emplace(Waiting{std::move(start), latest_, std::exchange(askedAgain_, false)});
        startWaiting();
    }
    // The newest holding went away with its owner before its fetch began: it is nothing
    // any more, and not read.
    void forgetLatest() {
        ++latest_;
        waiting_.reset();
    }
    // A read that is no change: the newest holding, when it is being fetched or waits, is
    // reported as such once fetched (true); else start is fetched anew for it.
    bool readLatest(Start start) {
        if (!fetching_.empty() && fetching_.back().id == latest_) {
            fetching_.back().asked = true;
            return true;
        }
        if (waiting_ && waiting_->id == latest_) {
            waiting_->asked = true;
            return true;
        }
        if (!start)
            return false;
        begin(Waiting{std::move(start), latest_, true});
        return true;
    }

    // The fetches under way, oldest first, to tell them the protocol's events.
    template <class F> void forEach(F action) {
        for (auto& f : fetching_)
            action(*f.fetch);
    }
    // After events or a read by the capture: keeps the byte bound, hands over what is done,
    // in holding order (a later holding waits for an earlier one still under way), and
    // starts what waits.
    void settle() {
        keepBound();
        while (!fetching_.empty() && !fetching_.front().fetch->running()) {
            Flight flight = std::move(fetching_.front());
            fetching_.pop_front();
            FetchEnd end = flight.fetch->end();
            switch (end.kind) {
            case FetchEnd::Kind::Fetched:
                end.holding.asked = end.holding.asked || flight.asked;
                sink_.fetched(std::move(end.holding));
                continue;
            case FetchEnd::Kind::Failed:
                qWarning("Velamo: clipboard content not read: %s", qPrintable(end.why));
                recordSkip(QStringLiteral("not read: ") + end.why);
                break;
            case FetchEnd::Kind::Skipped:
                skip(qPrintable(end.why));
                break;
            case FetchEnd::Kind::Repeated:
                // Its later announcement reads it, also for a read that was asked for.
                if (flight.asked)
                    markLatestAsked();
                continue;
            }
            if (flight.asked && sink_.askedFailed)
                sink_.askedFailed();
        }
        startWaiting();
        if (fetching_.empty())
            tick_.stop();
    }
    // Nothing more will come (the connection is gone).
    void stop() { tick_.stop(); }

    // Holdings skipped so far.
    int skipped() const { return skipped_; }

  private:
    struct Waiting {
        Start start;
        std::uint64_t id;
        bool asked;
    };
    struct Flight {
        std::unique_ptr<Fetch> fetch;
        std::uint64_t id;
        bool asked;
    };

    void markLatestAsked() {
        if (!fetching_.empty() && fetching_.back().id == latest_)
            fetching_.back().asked = true;
        else if (waiting_ && waiting_->id == latest_)
            waiting_->asked = true;
    }
    void begin(Waiting w) {
        fetching_.push_back(Flight{w.start(), w.id, w.asked});
        tick_.start();
    }
    // Fetches that gathered past the bound meanwhile: the newest give way. The first in line
    // is the capture's next and is bound by TransferLimits::maxBytes alone.
    void keepBound() {
        std::int64_t held = sink_.bytesWaiting ? sink_.bytesWaiting() : 0;
        for (const auto& f : fetching_)
            held += f.fetch->bytesHeld();
        for (std::size_t i = fetching_.size(); held > limits_.maxWaitingBytes && i-- > 1;) {
            Fetch& fetch = *fetching_[i].fetch;
            if (!fetch.running())
                continue;
            held -= fetch.bytesHeld();
            fetch.giveWay(QStringLiteral("the bytes waiting passed the bound while it was read"));
        }
    }
    void startWaiting() {
        if (!waiting_ || fetching_.size() >= kMaxFetching)
            return;
        std::int64_t held = sink_.bytesWaiting ? sink_.bytesWaiting() : 0;
        for (const auto& f : fetching_)
            held += f.fetch->bytesHeld();
        if (held >= limits_.maxWaitingBytes)
            return;
        Waiting w = std::move(*waiting_);
        waiting_.reset();
        begin(std::move(w));
    }
    void skip(const char* why) {
        ++skipped_;
        qWarning("Velamo: a clipboard change was skipped (%s); %d skipped so far", why, skipped_);
        recordSkip(QString::fromUtf8(why));
    }

    TransferLimits limits_;
    Sink sink_;
    std::deque<Flight> fetching_;
    std::optional<Waiting> waiting_;
    std::uint64_t latest_ = 0; // the newest holding announced
    bool askedAgain_ = false;  // a read asked of a holding announced again
    int skipped_ = 0;
    QElapsedTimer clock_;
    QTimer tick_;
};

} // namespace velamo
