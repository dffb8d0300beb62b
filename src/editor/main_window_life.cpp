// The main window's life: its start-up steps, showing it, and closing, which only hides
// the window while the clipboard is watched.
#include "capture/save_as.h"
#include "editor/canvas_tool.h"
#include "editor/editor_canvas.h"
#include "editor/frm_img_duzenle.h"
#include "editor/readouts.h"
#include "editor/window_view.h"
#include "history/frm_BitmapChache.h"
#include "platform/window_visibility.h"

#include <QCloseEvent>

namespace velamo {

Timg_duzenle::~Timg_duzenle() {
    document_.setView(nullptr);
}

void Timg_duzenle::useSettingsAndDialogs(const Settings& settings, TBitmapChache_& history,
                                         std::function<Tbmp_resize&()> resize) {
    settings_ = &settings;
    historyForm = &history;
    resizeForm_ = std::move(resize);
}

void Timg_duzenle::FormCreate() {
    // The caption prefix alone: no picture size yet.
    setWindowTitle(captionPrefix());

    document_.unitIndex = 0;
    document_.shiftFlag = '0';
    ResetSelection(true);
    document_.selecting = false;
    document_.drawing = false;
}

bool Timg_duzenle::isShownOnScreen() const {
    return isWindowVisible(*this);
}

void Timg_duzenle::showInFront() {
    showWindowInFront(*this);
}

void Timg_duzenle::putPictureAway() {
    // Only a window the program itself hid: one the window manager withdrew may come back
    // without telling the toolkit.
    if (!isVisible())
        hiddenPicture_.putAway(document_.picture);
}

Picture& Timg_duzenle::picture() {
    return hiddenPicture_.whole(document_.picture);
}

void Timg_duzenle::replacePicture(Bitmap&& bitmap) {
    hiddenPicture_.replace(document_.picture, std::move(bitmap));
}

void Timg_duzenle::saveAs() {
    // The Save dialog is made at its first use: a program waiting hidden never needs it.
    if (!saveAs_) {
        saveAs_ = std::make_unique<SaveAsCommand>(this);
        saveAs_->setWriteNotes(writeNotes_);
    }
    saveAs_->Button3Click(document_.picture,
                          settings_ ? settings_->autoSaveType : Settings().autoSaveType);
}

void Timg_duzenle::SpeedButton3Click() {
    emit clipboardReadAsked();
}

void Timg_duzenle::SpeedButton4Click() {
    emit exitPressed();
}

void Timg_duzenle::Button3Click() {
    saveAs();
}

void Timg_duzenle::BitBtn1Click() {
    if (historyForm)
        historyForm->BitBtn1Click();
}

void Timg_duzenle::SpeedButton5Click() {
    emit settingsAsked();
}

void Timg_duzenle::closeEvent(QCloseEvent* event) {
    // FormClose.
    if (historyForm && historyForm->isVisible())
        historyForm->close();
    if (closingHides_) {
        // Only hides: the program keeps watching the clipboard.
        event->ignore();
        hide();
        return;
    }
    // Told while the window still shows; the program ends.
    emit closedForGood();
    event->accept();
}

} // namespace velamo
