#pragma once
// Every content the Wayland selection gets, fetched in the background: one fetch per
// selection event, each reading the one format the chooser picks from its own pipe, and
// handed over whole, in the order the selections came. A fetch that fails (stalled source,
// too many bytes, broken pipe) costs only its own content.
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

class QSocketNotifier;

namespace velamo {

class SelectionFetcher : public QObject {
    Q_OBJECT
  public:
    using Chooser = Clipboard::FetchChooser;

    SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits = {});
    ~SelectionFetcher() override;

    // Told once, before the first capture; selections that come earlier wait for it, and
    // only the latest of them is fetched, like any later one.
    void start(Chooser chooser);

    // What the selection holds now, read outside any change (the paste button): handed
    // over as asked, or told as failed. One being fetched is only marked as asked.
    void readNow();

    // A content fetched whole, in the order of the selection events.
    std::function<void(ClipboardHolding)> onFetched;
    // An asked read that failed.
    std::function<void()> onAskedFailed;

  private:
    struct Fetch;

    void selected(std::shared_ptr<DataOffer> offer);
    void begin(const std::shared_ptr<DataOffer>& offer, bool asked = false);
    void readPipe(Fetch& fetch);
    void tick();
    // Hands over the finished fetches at the front, and drops the failed ones.
    void deliver();
    std::int64_t nowMs() const { return clock_.elapsed(); }

    std::unique_ptr<DataControl> control_;
    TransferLimits limits_;
    Chooser chooser_;
    bool started_ = false;
    std::optional<std::shared_ptr<DataOffer>> waiting_; // announced before start
    std::shared_ptr<DataOffer> latest_;                 // what the selection holds now
    std::deque<std::unique_ptr<Fetch>> fetches_;
    QTimer tick_;
    QElapsedTimer clock_;
};

} // namespace velamo
