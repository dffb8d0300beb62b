#pragma once
// What capture needs of the editor: the document's picture and history, the window's
// caption, visibility and menu, and the settings the program holds.
#include "capture/read_clipboard.h"

namespace velamo {

class EditorDocument;
class Timg_duzenle;

class WindowHosts final : public CaptureHost {
  public:
    WindowHosts(Timg_duzenle& window, EditorDocument& document, const Settings& settings)
        : window_(window), document_(document), settings_(settings) {}

    Settings settings() const override { return settings_; }
    Picture& picture() override;
    void replacePicture(Bitmap&& bitmap) override;
    bool isMainWindowVisible() const override;
    void setShowMainWindow(bool on) override;
    void showMainWindow() override;
    void runSaveAs() override;
    void cutBackHistory() override;
    void startFreshUndo() override;
    void sizeImageControl(int width, int height) override;
    QString captionPrefix() const override;
    void setCaption(const QString& caption) override;
    void tickColourDepthEntry(int entry) override;

  private:
    Timg_duzenle& window_;
    EditorDocument& document_;
    const Settings& settings_;
};

} // namespace velamo
