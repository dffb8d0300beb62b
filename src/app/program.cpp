#include "app/program.h"

#include "app/teardown_log.h"

#include "capture/capture_pipeline.h"
#include "capture/read_clipboard.h"
#include "editor/frm_img_duzenle.h"
#include "editor/window_hosts.h"
#include "history/frm_BitmapChache.h"
#include "imaging/frm_bmp_resize.h"
#include "platform/platform_services.h"
#include "platform/show_main_form.h"
#include "settings/frm_fayarlar.h"
#include "widgets/message_boxes.h"

#include <optional>
#include <utility>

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
    // Taken down one by one, the newest first as the members would be, so that each part's
    // share of the end is timed.
    pipeline_.reset();
    teardownStep("capture pipeline");
    clipboard_.reset();
    teardownStep("clipboard");
    hotkey_.reset();
    teardownStep("hotkey");
    resizeForm_.reset();
    historyForm_.reset();
    fayarlarForm_.reset();
    teardownStep("dialogs and history");
    hosts_.reset();
    const QByteArray held = "main window (" +
                            QByteArray::number(window_->findChildren<QObject*>().size()) +
                            " objects)";
    window_.reset();
    teardownStep(held.constData());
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
    // Only the paste button, which the user pressed, says that the picture could not be
    // read; the start's own read fails like any capture, with its line on standard error.
    connect(clipboard_.get(), &Clipboard::readFailed, this, [this] {
        if (std::exchange(startReadPending_, false))
            return;
        runGuarded([] { showErrorBox(QStringLiteral("Panodaki resim okunamadı")); });
    });
    if (clipboard_->fetches()) {
        startReadPending_ = true;
        clipboard_->readCurrent();
    }
    if (firstFailure)
        throw *firstFailure;
}

void Program::ReadClipboard() {
    pipeline_->capture();
}

void Program::clipboardChanged() {
    // Holdings come in order: a change now is the start's read or one after it.
    startReadPending_ = false;
    if (watchClipboard_)
        ReadClipboard();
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
    teardownBegins();
    // Stop watching; the window still shows, so that a copy started once it is gone
    // finds nothing held.
    if (clipboard_)
        disconnect(clipboard_.get(), nullptr, this, nullptr);
    if (hotkey_)
        hotkey_->unregisterHotkey();
    teardownStep("clipboard and hotkey given up");
}

} // namespace velamo
