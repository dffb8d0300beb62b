#pragma once
// Every content the Wayland selection gets, fetched in the background: one fetch per
// selection event, reading the chooser's best format from its own pipe (and the next ones
// while the answer is no picture and the offer still the selection), handed over whole, in
// the order the selections came, through the shared fetch queue. A fetch that fails
// (stalled source, too many bytes, broken pipe) costs only its own content; the reads under
// way give way, newest first, when their bytes pass the bound.
#include "platform/clipboard.h"
#include "platform/fetch_queue.h"
#include "platform/transfer_limits.h"
#include "platform/wayland/data_control.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velamo {

class SelectionFetcher : public QObject {
    Q_OBJECT
  public:
    using Chooser = Clipboard::FetchChooser;

    SelectionFetcher(std::unique_ptr<DataControl> control, TransferLimits limits = {});
    ~SelectionFetcher() override;

    // Told once, before the first capture; the selection there until then is fetched as
    // any later one.
    void start(Chooser chooser);
    // The text read once a picture is (see Clipboard::TextChooser).
    void setTextChooser(Clipboard::TextChooser chooser) { textChooser_ = std::move(chooser); }

    // What the selection holds now, read outside any change (the paste button): handed
    // over as asked, or told as failed. One being fetched or waiting is only marked.
    void readNow();

    // Fetched bytes may have been let go: a selection waiting for room is looked at again.
    void roomMade();

    // Selections skipped so far.
    int skipped() const { return queue_.skipped(); }

    // The connection, for our own copies to be offered on (data_source.h).
    DataControl& control() { return *control_; }

    // A content fetched whole, in the order of the selection events.
    std::function<void(ClipboardHolding)> onFetched;
    // An asked read that failed.
    std::function<void()> onAskedFailed;
    // The bytes of fetched holdings not yet read by the capture.
    std::function<std::int64_t()> bytesHeld;
    // The format the picture captured last was read in (see Clipboard::setCapturedFormat).
    std::function<QString()> capturedFormat;

  private:
    class Fetch;
    friend class Fetch;

    void selected(std::shared_ptr<DataOffer> offer);
    FetchQueue<Fetch>::Start fetchOf(std::shared_ptr<DataOffer> offer, QString takeover);

    std::unique_ptr<DataControl> control_;
    TransferLimits limits_;
    Chooser chooser_;
    Clipboard::TextChooser textChooser_;
    bool started_ = false;
    std::shared_ptr<DataOffer> latest_; // what the selection holds now
    // When the selection was cleared, while that is the last event: a selection soon
    // after it may be a takeover of the content whose source went away.
    std::optional<std::int64_t> clearedMs_;
    QStringList clearedFormats_;     // of the selection the clear took away
    bool clearedInThisRead_ = false; // until the loop runs again after the clear
    FetchQueue<Fetch> queue_;
};

} // namespace velamo
