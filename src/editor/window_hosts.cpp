#include "editor/window_hosts.h"

#include "editor/editor_document.h"
#include "editor/frm_img_duzenle.h"
#include "platform/show_main_form.h"

namespace velamo {

Picture& WindowHosts::picture() {
    return window_.picture();
}
void WindowHosts::replacePicture(Bitmap&& bitmap) {
    window_.replacePicture(std::move(bitmap));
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
void WindowHosts::startFreshUndo() {
    document_.startFreshUndo();
}

void WindowHosts::cutBackHistory() {
    document_.history().cutBack();
}
void WindowHosts::sizeImageControl(int width, int height) {
    document_.sizeImage(QSize(width, height));
}
QString WindowHosts::captionPrefix() const {
    return Timg_duzenle::captionPrefix();
}
void WindowHosts::setCaption(const QString& caption) {
    window_.setWindowTitle(caption);
}
void WindowHosts::tickColourDepthEntry(int entry) {
    window_.tickColourDepth(entry);
}

} // namespace velamo
