#pragma once
// Threads of a capture, and what each owns:
//
// | thread     | runs                                        | owns                              |
// |------------|---------------------------------------------|-----------------------------------|
// | window     | prepareCapture, finishCapture, Save As, the | the host, the clipboard and its   |
// |            | clipboard's fetching; reads the settings,   | fetches, the editor's picture, the|
// |            | the display's depth and the holding's bytes | last picture's digest; a Job until|
// |            | into the request                            | it is handed over and once back   |
// | worker     | doCaptureWork: decoding, the usual save;    | the Job in between, and through it|
// | (thread_)  | joins the row writer before drawing a name  | the names' generator              |
// | row writer | writeWhileDecoded (EarlySave): draws its    | its file; reads the decoder's rows|
// | (per PNG)  | name once the rows start, writes the file   | under RowProgress's lock          |
// | pages      | decodeTruecolourPng (png_decoder.cpp): asks | nothing; touches only the new     |
// | (big PNG)  | for the bitmap's pages ahead of the inflater| bitmap's memory, joined before the|
// |            |                                             | decoder returns                   |
//
// A Job goes to the worker and back through queued calls, one at a time, so the window and
// the worker never hold it together. Neither the worker nor the row writer touches a widget
// or the screen; the notes of writes under way go with the request, and outlive them. The
// first capture at start comes through here like any other; a backend that is asked
// (offscreen, tests' doubles) is read at once, so that a held clipboard stops the start.
//
// Captures one after another, the heavy part (decoding, encoding, writing the file) on a
// worker thread beside the window: the window keeps answering while a large picture is
// decoded and saved, and the clipboard goes on fetching the next holdings meanwhile.
// The window's parts run on the window thread, in the order the captures were asked for.
#include "capture/read_clipboard.h"

#include <QObject>
#include <QThread>

#include <cstdint>
#include <deque>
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
    // Tests have automatic names drawn in folder instead of on the desktop.
    void setAutoSaveFolder(const QString& folder) { folder_ = folder; }
    // Told of every temporary file the captures write; they outlive the pipeline.
    void setWriteNotes(TemporaryFileNotes* notes) { notes_ = notes; }

    // A capture of a holding: started now, or once the ones under way have finished. The
    // clipboard holds further holdings back from the start of a capture to its end.
    void capture(ClipboardHolding holding);
    bool busy() const { return busy_; }

  signals:
    // A capture's window part has run (or it stopped before the worker).
    void finished();

  private:
    struct Job {
        CaptureRequest request;
        CaptureWork work;
    };
    void start(const ClipboardHolding& holding);
    void finish(const std::shared_ptr<Job>& job);
    void startNext();
    void runPart(const std::function<void()>& part);

    CaptureHost& host_;
    Clipboard& clipboard_;
    Guard guard_;
    QString folder_;
    // Every automatic name of this run is drawn from it (state 0 at start), beside the
    // window, by one capture at a time.
    RandomGenerator names_;
    TemporaryFileNotes* notes_ = nullptr;
    QThread thread_;
    QObject worker_;
    bool busy_ = false;
    std::deque<ClipboardHolding> next_; // asked for while one ran
    // The picture captured last, for a takeover of the clipboard with the same one.
    std::optional<std::uint64_t> lastDigest_;
};

} // namespace velamo
