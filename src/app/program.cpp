#include "app/program.h"

#include "capture/capture_pipeline.h"
#include "capture/read_clipboard.h"
#include "editor/frm_img_duzenle.h"
#include "editor/window_hosts.h"
#include "history/frm_BitmapChache.h"
#include "imaging/frm_bmp_resize.h"
#include "platform/platform_services.h"
#include "platform/show_main_form.h"
#include "raster/pixel_pages.h"
#include "settings/frm_fayarlar.h"
#include "widgets/message_boxes.h"

#include <optional>

namespace velamo {

Program::Program()
    : window_(std::make_unique<Timg_duzenle>()), hosts_(std::make_unique<WindowHosts>(*window_)),
      fayarlarForm_(std::make_unique<Tfayarlar>(window_.get())),
      historyForm_(std::make_unique<TBitmapChache_>(*hosts_, window_.get())),
      resizeForm_(std::make_unique<Tbmp_resize>(nullptr)) {
    window_->useDialogs(*fayarlarForm_, *historyForm_, *resizeForm_);
    connect(window_.get(), &Timg_duzenle::clipboardReadAsked, this, [this] {
        // Read beside the window: a slow owner does not freeze it, and what it sends comes
        // as a capture.
        if (clipboard_)
            clipboard_->readCurrent();
    });
    connect(window_.get(), &Timg_duzenle::exitPressed, this, [this] { setWatching(false); });
    // Connected before anyone else: Ctrl+F12 and the clipboard are given up first.
    connect(window_.get(), &Timg_duzenle::endingNow, this, &Program::giveUp);
}

Program::~Program() {
    // FormDestroy: give Ctrl+F12 back.
    if (hotkey_)
        hotkey_->unregisterHotkey();
}

void Program::start() {
    // Ctrl+F12; when another program owns it the program runs without a hotkey.
    hotkey_ = makeHotkey();
    connect(hotkey_.get(), &Hotkey::pressed, this, &Program::hotkeyPressed);
    hotkey_->registerHotkey();

    // The settings dialog, filled from the settings file and the autostart entry.
    fayarlarForm_->Load();
    window_->FormCreate();
    setWatching(false);

    // The first capture may save, or show the window in a hidden start; it goes through
    // the pipeline like any other. A backend that is asked has its clipboard opened now, so
    // that a clipboard that cannot be opened ends the start here: no watching. A backend
    // that fetches for itself brings its first holding once the owner has answered.
    clipboard_ = makeClipboard();
    clipboard_->setFetchChooser(formatsToFetch);
    pipeline_ = std::make_unique<CapturePipeline>(*hosts_, *clipboard_);
    // Queued: a capture waiting for this one has started by then.
    connect(pipeline_.get(), &CapturePipeline::finished, this, &Program::captureEnded,
            Qt::QueuedConnection);
    std::optional<Error> firstFailure;
    try {
        if (!clipboard_->fetches())
            ReadClipboard();
    } catch (const ClipboardOpenError&) {
        throw;
    } catch (const Error& e) {
        firstFailure = e; // shown, but watching still starts
    }

    // The rest of every capture runs from the toolkit's own event processing: its errors
    // end here, in the error boxes.
    pipeline_->setGuard([](const std::function<void()>& part) {
        runGuarded([&] {
            try {
                part();
            } catch (const AutoSaveError& e) {
                // A desktop that cannot be written fails every save: one box counts them.
                showRepeatedErrorBox(e.message());
            }
        });
    });
    setWatching(true);
    connect(clipboard_.get(), &Clipboard::changed, this, &Program::clipboardChanged);
    connect(clipboard_.get(), &Clipboard::readFailed, this,
            [] { runGuarded([] { showErrorBox(QStringLiteral("Panodaki resim okunamadı")); }); });
    if (clipboard_->fetches())
        clipboard_->readCurrent();
    if (firstFailure)
        throw *firstFailure;
}

void Program::ReadClipboard() {
    pipeline_->capture();
}

void Program::clipboardChanged() {
    if (watchClipboard_)
        ReadClipboard();
}

void Program::captureEnded() {
    if (pipeline_->busy())
        return;
    // Hidden, the program keeps no picture's pixels: the next capture maps fresh pages,
    // faulted in beside its decoding.
    window_->putPictureAway();
    if (!window_->isShownOnScreen())
        releaseSparePixelBlocks();
}

void Program::hotkeyPressed() {
    setShowMainForm(true);
    window_->showInFront();
}

void Program::exit() {
    window_->SpeedButton4Click();
}

void Program::setWatching(bool on) {
    watchClipboard_ = on;
    window_->setClosingHides(on);
}

void Program::giveUp() {
    // Stop watching; the window still shows, so that a copy started once it is gone
    // finds nothing held.
    if (clipboard_)
        disconnect(clipboard_.get(), nullptr, this, nullptr);
    if (hotkey_)
        hotkey_->unregisterHotkey();
}

} // namespace velamo
