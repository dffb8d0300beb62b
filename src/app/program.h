#pragma once
// The program's run: the editor window and the dialogs that live as long as it, Ctrl+F12,
// and the clipboard watch that feeds every capture through the pipeline. Captures come up
// from the clipboard to here; the editor window is one consumer of them, shown when a
// picture is to be shown.
#include <QObject>

#include <memory>

namespace velamo {

class CapturePipeline;
class Clipboard;
class Hotkey;
class TBitmapChache_;
class Tbmp_resize;
class Tfayarlar;
class Timg_duzenle;
class WindowHosts;

class Program : public QObject {
    Q_OBJECT
  public:
    // Creates the editor window (not shown) and the resize dialog (hidden).
    Program();
    // Ctrl+F12 is given back; a file under way is finished first.
    ~Program() override;

    // The start: Ctrl+F12, the settings dialog filled from the settings file, the history
    // window, the window's own start-up steps, then the first capture and the clipboard
    // watch. A clipboard that cannot be opened for the first capture is thrown, and the
    // program then runs without watching; any other failure of that capture is thrown once
    // watching has started.
    void start();

    Timg_duzenle& window() { return *window_; }
    Tbmp_resize& resizeForm() { return *resizeForm_; }
    // Whether clipboard changes are captured and closing the window only hides it.
    bool watchClipboard() const { return watchClipboard_; }

    // Ctrl+F12, and `velamo --show`: the window comes to the front.
    void hotkeyPressed();
    // The exit button's ending, for a logout or Ctrl+C.
    void exit();

  private:
    // A capture, after the one under way.
    void ReadClipboard();
    void clipboardChanged();
    void captureEnded();
    void setWatching(bool on);
    void giveUp();

    std::unique_ptr<Timg_duzenle> window_;
    // Parented to the window, so that they open over it; they go before it.
    std::unique_ptr<WindowHosts> hosts_;
    std::unique_ptr<Tfayarlar> fayarlarForm_;
    std::unique_ptr<TBitmapChache_> historyForm_;
    std::unique_ptr<Tbmp_resize> resizeForm_;
    std::unique_ptr<Hotkey> hotkey_;
    std::unique_ptr<Clipboard> clipboard_;
    // After the clipboard and the hosts it uses: it goes first.
    std::unique_ptr<CapturePipeline> pipeline_;
    bool watchClipboard_ = false;
};

} // namespace velamo
