#pragma once
// What capture and the history window need of the editor window, answered by the window's
// own controls (settings from the value the settings dialog holds).
#include "capture/read_clipboard.h"
#include "history/frm_BitmapChache.h"

namespace velamo {

class Timg_duzenle;

class WindowHosts final : public CaptureHost, public HistoryHost {
  public:
    explicit WindowHosts(Timg_duzenle& window) : window_(window) {}

    // CaptureHost
    bool autoSaveOn() const override;
    bool fileNamePromptOn() const override;
    AutoSaveFormat defaultFormatIndex() const override;
    RandomGenerator& autoSaveNames() override { return names_; }
    Picture& picture() override;
    void replacePicture(Bitmap&& bitmap) override;
    bool isMainWindowVisible() const override;
    void setShowMainWindow(bool on) override;
    void showMainWindow() override;
    void runSaveAs() override;
    void cutBackHistory() override;
    void sizeImageControl(int width, int height) override;
    QString captionPrefix() const override;
    void setCaption(const QString& caption) override;
    void tickColourDepthEntry(int entry) override;

    // HistoryHost
    Bitmap& pictureBitmap() override;
    void setImageHeight(int height) override;
    void setImageWidth(int width) override;

  private:
    Timg_duzenle& window_;
    RandomGenerator names_; // one per run, as the window is
};

} // namespace velamo
