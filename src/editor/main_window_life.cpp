// The main window's life: its start-up steps, clipboard watching, the hotkey, and closing,
// which only hides the window while the clipboard is watched.
#include "capture/capture_pipeline.h"
#include "capture/read_clipboard.h"
#include "capture/save_as.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/window_hosts.h"
#include "history/frm_BitmapChache.h"
#include "platform/platform_services.h"
#include "platform/show_main_form.h"
#include "platform/window_visibility.h"
#include "settings/frm_fayarlar.h"
#include "widgets/message_boxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

namespace velamo {

bool watchClipboard = false;

Timg_duzenle::~Timg_duzenle() {
    // FormDestroy: give Ctrl+F12 back.
    if (hotkey_)
        hotkey_->unregisterHotkey();
    if (img_duzenle == this)
        img_duzenle = nullptr;
}

void Timg_duzenle::FormCreate() {
    // Ctrl+F12; when another program owns it the program runs without a hotkey.
    hotkey_ = makeHotkey();
    connect(hotkey_.get(), &Hotkey::pressed, this, &Timg_duzenle::hotkeyPressed);
    hotkey_->registerHotkey();

    // The settings dialog, filled from the settings file and the autostart entry.
    if (!fayarlarForm)
        fayarlarForm = new Tfayarlar(this);
    fayarlarForm->Load();

    // The history window, hidden until asked for.
    hosts_ = std::make_unique<WindowHosts>(*this);
    if (!historyForm)
        historyForm = new TBitmapChache_(*hosts_, this);

    // The caption prefix alone: no picture size yet.
    setWindowTitle(captionPrefix());

    unitIndex = 0;
    shiftFlag = '0';
    watchClipboard = false;
    ResetSelection(true);
    selecting = false;
    drawing = false;

    // The first read runs in full: it may save, or show the window in a hidden start.
    // A clipboard that cannot be opened ends the start-up here: no watching. A backend
    // that fetches for itself is never waited for: its first read comes through the
    // pipeline like any capture, once the owner has answered.
    clipboard_ = makeClipboard();
    clipboard_->setFetchChooser(formatsToFetch);
    std::optional<QString> saveFailure;
    std::optional<Error> otherFailure;
    try {
        if (!clipboard_->fetches())
            ReadClipboard();
    } catch (const ClipboardOpenError&) {
        throw;
    } catch (const AutoSaveError& e) {
        saveFailure = e.message(); // a failed save is shown, but watching still starts
    } catch (const Error& e) {
        otherFailure = e; // the same for any other failure of the read
    }
    // A logout or Ctrl+C while the first read had a Save dialog open: the program ends
    // without ever watching.
    if (ending_)
        return;

    // From now on every clipboard change is a capture, its heavy part beside the window.
    pipeline_ = std::make_unique<CapturePipeline>(*hosts_, *clipboard_);
    pipeline_->setGuard([](const std::function<void()>& part) {
        // Run from the toolkit's own event processing: errors end here, in the error box.
        runGuarded([&] {
            try {
                part();
            } catch (const AutoSaveError& e) {
                // A desktop that cannot be written fails every save: one box counts them.
                showRepeatedErrorBox(e.message());
            }
        });
    });
    watchClipboard = true;
    connect(clipboard_.get(), &Clipboard::changed, this, &Timg_duzenle::clipboardChanged);
    connect(clipboard_.get(), &Clipboard::readFailed, this,
            [] { runGuarded([] { showErrorBox(QStringLiteral("Panodaki resim okunamadı")); }); });
    if (clipboard_->fetches())
        clipboard_->readCurrent();
    if (saveFailure) {
        // Shown from the loop in the box that later failed saves count in, once the start
        // is complete.
        QMetaObject::invokeMethod(
            this, [message = *saveFailure] { runGuarded([&] { showRepeatedErrorBox(message); }); },
            Qt::QueuedConnection);
    }
    if (otherFailure)
        throw *otherFailure;
}

void Timg_duzenle::ReadClipboard() {
    // The first read, at start, runs in full before anything else; later ones go through
    // the pipeline, one after another.
    if (pipeline_)
        pipeline_->capture();
    else
        ::velamo::ReadClipboard(*hosts_, *clipboard_);
}

void Timg_duzenle::clipboardChanged() {
    if (watchClipboard)
        ReadClipboard();
}

void Timg_duzenle::hotkeyPressed() {
    setShowMainForm(true);
    showInFront();
}

bool Timg_duzenle::isShownOnScreen() const {
    return isWindowVisible(*this);
}

void Timg_duzenle::showInFront() {
    showWindowInFront(*this);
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
    // Read beside the window: a slow owner does not freeze it, and what it sends comes as
    // a capture.
    clipboard_->readCurrent();
}

void Timg_duzenle::SpeedButton4Click() {
    watchClipboard = false;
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
    if (watchClipboard) {
        // Only hides: the program keeps watching the clipboard.
        event->ignore();
        hide();
        return;
    }
    // Stop watching and end the message loop.
    if (clipboard_)
        disconnect(clipboard_.get(), nullptr, this, nullptr);
    if (hotkey_)
        hotkey_->unregisterHotkey();
    emit endingNow();
    event->accept();
    ending_ = true;
    QCoreApplication::exit(0);
}

} // namespace velamo
