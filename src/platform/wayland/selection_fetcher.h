#pragma once
// Every content the Wayland selection gets, fetched in the background: one fetch per
// selection event, each reading the one format the chooser picks from its own pipe, and
// handed over whole, in the order the selections came. A fetch that fails (stalled source,
// too many bytes, broken pipe) costs only its own content.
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

class QSocketNotifier;

namespace velamo {

// One selection as capture reads it: its formats in the source's order and the bytes of
// the one format fetched (none when the chooser wanted none).
struct SelectionContent {
    QStringList formats;
    QString fetchedFormat;
    QByteArray bytes;
};

class SelectionFetcher : public QObject {
    Q_OBJECT
  public:
    using Chooser = std::function<QString(const QStringList& formats)>;

    SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits = {});
    ~SelectionFetcher() override;

    // Told once, before the first capture; selections that come earlier wait for it, and
    // only the latest of them is fetched, waiting up to waitMs: that is returned (none
    // when the selection is empty or the source too slow, which is then handed over
    // later like any other).
    std::optional<SelectionContent> start(Chooser chooser, int waitMs);

    // What the selection holds now, read outside any change (the paste button), waiting
    // up to waitMs. None when it is empty, too slow, or fetches are still under way (they
    // are handed over as changes anyway).
    std::optional<SelectionContent> readNow(int waitMs);

    // A content fetched whole, in the order of the selection events.
    std::function<void(SelectionContent)> onFetched;
    // The selection was cleared (its source left).
    std::function<void()> onCleared;

  private:
    struct Fetch;

    void selected(std::shared_ptr<DataOffer> offer);
    void begin(const std::shared_ptr<DataOffer>& offer);
    void readPipe(Fetch& fetch);
    void tick();
    // Hands over the finished fetches at the front, and drops the failed ones.
    void deliver();
    // Fetches offer and waits for it, reading the pipe and the connection ourselves.
    std::optional<SelectionContent> fetchAndWait(const std::shared_ptr<DataOffer>& offer,
                                                 int waitMs);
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
