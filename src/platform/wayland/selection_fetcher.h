#pragma once
// Every content the Wayland selection gets, fetched in the background: one fetch per
// selection event, reading the chooser's best format from its own pipe (and the next ones
// while the answer is no picture and the offer still the selection), handed over whole, in
// the order the selections came. A fetch that fails (stalled source, too many bytes, broken
// pipe) costs only its own content; a selection that cannot be held waits as the newest,
// and is skipped, and counted, once a newer one replaces it, or when the bytes of the reads
// under way pass the bound.
#include "platform/clipboard.h"
#include "platform/transfer_limits.h"
#include "platform/wayland/data_control.h"
#include "platform/wayland/pipe_read.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velamo {

class SelectionFetcher : public QObject {
    Q_OBJECT
  public:
    using Chooser = Clipboard::FetchChooser;

    // Fetches under way at once, at most (with the finished ones waiting for an earlier
    // one). What they and the fetched holdings waiting for the capture hold is bound by
    // TransferLimits::maxWaitingBytes.
    static constexpr std::size_t kMaxFetching = 8;

    SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits = {});
    ~SelectionFetcher() override;

    // Told once, before the first capture; the selection there until then is fetched as
    // any later one.
    void start(Chooser chooser);

    // What the selection holds now, read outside any change (the paste button): handed
    // over as asked, or told as failed. One being fetched or waiting is only marked.
    void readNow();

    // Fetched bytes may have been let go: a selection waiting for room is looked at again.
    void roomMade() { deliver(); }

    // Selections skipped so far: replaced while they waited for room.
    int skipped() const { return skipped_; }

    // A content fetched whole, in the order of the selection events.
    std::function<void(ClipboardHolding)> onFetched;
    // An asked read that failed.
    std::function<void()> onAskedFailed;
    // The bytes of fetched holdings not yet read by the capture.
    std::function<std::int64_t()> bytesHeld;

  private:
    struct Fetch;
    // The newest selection, announced while it could not be fetched yet.
    struct Waiting {
        std::shared_ptr<DataOffer> offer;
        bool asked = false;
        QString takeover;
    };

    void selected(std::shared_ptr<DataOffer> offer);
    void begin(const Waiting& what);
    void askNext(Fetch& fetch);
    void readPipe(Fetch& fetch);
    // After a read ended: the holding is complete, or the next format is asked for.
    void settle(Fetch& fetch);
    void tick();
    bool hasRoom() const;
    // Gives up reads under way, newest first, while the bound is passed.
    void keepBound();
    void skip(const char* why);
    // Hands over the finished fetches at the front, drops the failed ones, and starts the
    // waiting selection when there is room.
    void deliver();
    std::int64_t nowMs() const { return clock_.elapsed(); }

    std::unique_ptr<DataControl> control_;
    TransferLimits limits_;
    Chooser chooser_;
    bool started_ = false;
    std::shared_ptr<DataOffer> latest_; // what the selection holds now
    std::optional<Waiting> waiting_;
    std::deque<std::unique_ptr<Fetch>> fetches_;
    // When the selection was cleared, while that is the last event: a selection soon
    // after it may be a takeover of the content whose source went away.
    std::optional<std::int64_t> clearedMs_;
    bool clearedInThisRead_ = false; // until the loop runs again after the clear
    int skipped_ = 0;
    QTimer tick_;
    QElapsedTimer clock_;
};

} // namespace velamo
