#pragma once
// Captures one after another, the heavy part (decoding, encoding, writing the file) on a
// worker thread beside the window: the window keeps answering while a large picture is
// decoded and saved, and the clipboard goes on fetching the next holdings meanwhile.
// The window's parts run on the window thread, in the order the captures were asked for.
#include "capture/read_clipboard.h"

#include <QObject>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velamo {

class CapturePipeline : public QObject {
    Q_OBJECT
  public:
    // Runs one of the window's parts; the window wraps them so that their errors end in
    // its error boxes. By default they run as they are and their errors escape.
    using Guard = std::function<void(const std::function<void()>& part)>;

    CapturePipeline(CaptureHost& host, Clipboard& clipboard, QObject* parent = nullptr);
    // A file under way is finished (or, failing, leaves nothing); the window's part of
    // that capture does not run any more.
    ~CapturePipeline() override;

    void setGuard(Guard guard) { guard_ = std::move(guard); }
    // automatic names are drawn there instead of on the desktop (tests).
    void setAutoSaveFolder(const QString& folder) { folder_ = folder; }

    // A capture: started now, or once the one under way has finished. The clipboard stays
    // open from the start of a capture to its end, so the next holding waits for it.
    void capture();
    bool busy() const { return busy_; }

  signals:
    // A capture's window part has run (or it stopped before the worker).
    void finished();

  private:
    struct Job {
        CaptureRequest request;
        CaptureWork work;
    };
    void start();
    void finish(const std::shared_ptr<Job>& job);
    void runPart(const std::function<void()>& part);

    CaptureHost& host_;
    Clipboard& clipboard_;
    Guard guard_;
    QString folder_;
    QThread thread_;
    QObject worker_;
    bool busy_ = false;
    bool again_ = false;
    // The picture captured last, for a takeover of the clipboard with the same one.
    std::optional<std::uint64_t> lastDigest_;
};

} // namespace velamo
