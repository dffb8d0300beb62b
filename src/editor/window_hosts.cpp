#include "editor/window_hosts.h"

#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "platform/show_main_form.h"
#include "settings/frm_fayarlar.h"

#include <QAction>

namespace velamo {

bool WindowHosts::autoSaveOn() const {
    return window_.fayarlarForm->settings().autoSave;
}
bool WindowHosts::fileNamePromptOn() const {
    return window_.fayarlarForm->settings().askFileName;
}
AutoSaveFormat WindowHosts::defaultFormatIndex() const {
    return window_.fayarlarForm->settings().autoSaveType;
}
Picture& WindowHosts::picture() {
    return window_.hiddenPicture_.whole(window_.imgx->picture());
}
void WindowHosts::replacePicture(Bitmap&& bitmap) {
    window_.hiddenPicture_.replace(window_.imgx->picture(), std::move(bitmap));
}
bool WindowHosts::isMainWindowVisible() const {
    return window_.isShownOnScreen();
}
void WindowHosts::setShowMainWindow(bool on) {
    setShowMainForm(on);
}
void WindowHosts::showMainWindow() {
    window_.showInFront();
}
void WindowHosts::runSaveAs() {
    window_.saveAs(); // errors go to the caller, which reports them
}
void WindowHosts::cutBackHistory() {
    window_.historyForm->cutBack();
}
void WindowHosts::sizeImageControl(int width, int height) {
    setImageHeight(height);
    setImageWidth(width);
}
QString WindowHosts::captionPrefix() const {
    return Timg_duzenle::captionPrefix();
}
void WindowHosts::setCaption(const QString& caption) {
    window_.setWindowTitle(caption);
}
void WindowHosts::tickColourDepthEntry(int entry) {
    QAction* entries[] = {window_.eren1, window_.eren2, window_.eren3, window_.eren4,
                          window_.eren5, window_.eren6, window_.eren7};
    if (entry >= 1 && entry <= 7)
        entries[entry - 1]->setChecked(true);
}

Bitmap& WindowHosts::pictureBitmap() {
    return picture().bitmap();
}
void WindowHosts::setImageHeight(int height) {
    window_.imgx->resize(window_.imgx->width(), height);
}
void WindowHosts::setImageWidth(int width) {
    window_.imgx->resize(width, window_.imgx->height());
}

} // namespace velamo
