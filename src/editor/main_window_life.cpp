// The main window's life: its start-up steps, showing it, and closing, which only hides
// the window while the clipboard is watched.
#include "capture/save_as.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/readouts.h"
#include "history/frm_BitmapChache.h"
#include "platform/window_visibility.h"
#include "settings/frm_fayarlar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

namespace velamo {

Timg_duzenle::~Timg_duzenle() = default;

void Timg_duzenle::useDialogs(Tfayarlar& settings, TBitmapChache_& history, Tbmp_resize& resize) {
    fayarlarForm = &settings;
    historyForm = &history;
    resizeForm_ = &resize;
}

void Timg_duzenle::FormCreate() {
    // The caption prefix alone: no picture size yet.
    setWindowTitle(captionPrefix());

    unitIndex = 0;
    shiftFlag = '0';
    ResetSelection(true);
    selecting = false;
    drawing = false;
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
        hiddenPicture_.putAway(imgx->picture());
}

void Timg_duzenle::AddHistory(const QString& label) {
    historyForm->addHistory(label, imgx->picture().bitmap());
}

void Timg_duzenle::AddHistoryOf(const QString& label, const std::function<void()>& command) {
    historyForm->addHistoryOf(label, imgx->picture().bitmap(), command);
}

void Timg_duzenle::saveAs() {
    // The Save dialog is made at its first use: a program waiting hidden never needs it.
    if (!saveAs_)
        saveAs_ = std::make_unique<SaveAsCommand>(this);
    saveAs_->Button3Click(imgx->picture(), fayarlarForm->settings().autoSaveType);
}

void Timg_duzenle::SpeedButton3Click() {
    emit clipboardReadAsked();
}

void Timg_duzenle::SpeedButton4Click() {
    closingHides_ = false;
    emit exitPressed();
    close();
}

void Timg_duzenle::Button3Click() {
    saveAs();
}

void Timg_duzenle::BitBtn1Click() {
    historyForm->BitBtn1Click();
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
    // Stop watching and end the message loop.
    emit endingNow();
    event->accept();
    ending_ = true;
    QCoreApplication::exit(0);
}

} // namespace velamo
