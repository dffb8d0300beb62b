#pragma once
// The program's run: the settings and the history it keeps, the editor's document with its
// window and the dialogs that live as long as it, Ctrl+F12, and the clipboard watch that
// feeds every capture through the pipeline. Captures come up from the clipboard to here;
// the editor window is one consumer of them, shown when a picture is to be shown. The
// program alone ends the run.
#include "editor/editor_document.h"
#include "history/history_store.h"
#include "platform/clipboard.h"
#include "settings/settings.h"

#include <QObject>

#include <memory>

namespace velamo {

class CapturePipeline;
class Clipboard;
class ClipboardOffer;
class TemporaryFileNotes;
class Hotkey;
class TBitmapChache_;
class Tbmp_resize;
class Tfayarlar;
class Timg_duzenle;
class WindowHosts;

class Program : public QObject {
    Q_OBJECT
  public:
    // Creates the editor window (not shown) and the resize dialog (hidden). notes, when
    // given, are told of every temporary file written, and outlive the program.
    explicit Program(TemporaryFileNotes* notes = nullptr);
    // Ctrl+F12 is given back; a file under way is finished first.
    ~Program() override;

    // The start: Ctrl+F12, the settings read from the settings file and the autostart
    // entry, the window's own start-up steps, then the first capture and the clipboard
    // watch. A clipboard that cannot be opened for the first capture is thrown, and the
    // program then runs without watching; any other failure of that capture is shown as
    // every capture's is.
    void start();

    Timg_duzenle& window() { return *window_; }
    // Made when first asked for: its labels measure their texts, and a program that waits
    // hidden then loads no font.
    Tbmp_resize& resizeForm();
    const Settings& settings() const { return settings_; }
    // Whether clipboard changes are captured and closing the window only hides it.
    bool watchClipboard() const { return watchClipboard_; }
    // Whether the program has been told to end. Set also when that happens during the
    // program's start, before the message loop runs.
    bool isEnding() const { return ending_; }

    // Ctrl+F12, and `velamo --show`: the window comes to the front.
    void hotkeyPressed();
    // The exit button's ending, also for a logout or Ctrl+C: watching stops, then the
    // program ends.
    void exit();

  signals:
    // The program ends, the window still shown: those connected first give up Ctrl+F12
    // and the clipboard, so that a copy started once the window is gone finds nothing held.
    void ending();

  private:
    // A holding: captured after the one under way, while watching.
    void clipboardChanged(const ClipboardHolding& holding);
    // Once no capture is under way: a hidden window keeps no picture's pixels.
    void captureEnded();
    void setWatching(bool on);
    // The picture put on the clipboard as Velamo's own copy; encodeAhead: its PNG made at
    // once beside the window (for a copy the user asked for, pasted soon after).
    void offerPicture(const Bitmap& picture, bool encodeAhead);
    // With keepClipboard, every edit of the picture puts it on the clipboard.
    void followEdits();
    // The settings dialog, then the autostart entry and the settings file written.
    void editSettings();
    // Ends the run once: Ctrl+F12 and the clipboard given up, the window closed, the message
    // loop told to end.
    void end();

    TemporaryFileNotes* notes_;
    Settings settings_;
    HistoryStore history_;
    EditorDocument document_{history_};
    std::unique_ptr<Timg_duzenle> window_;
    // Parented to the window, so that they open over it; they go before it.
    std::unique_ptr<WindowHosts> hosts_;
    std::unique_ptr<Tfayarlar> fayarlarForm_;
    std::unique_ptr<TBitmapChache_> historyForm_;
    std::unique_ptr<Tbmp_resize> resizeForm_;
    std::unique_ptr<Hotkey> hotkey_;
    std::unique_ptr<Clipboard> clipboard_;
    // Ctrl+C's copies; after the watch, which it tells of them.
    std::unique_ptr<ClipboardOffer> offer_;
    // After the clipboard and the hosts it uses: it goes first.
    std::unique_ptr<CapturePipeline> pipeline_;
    bool watchClipboard_ = false;
    bool ending_ = false;
    // The read at start has not answered yet: its failure is no paste button's.
    bool startReadPending_ = false;
};

} // namespace velamo
