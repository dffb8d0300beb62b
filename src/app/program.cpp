#include "app/program.h"

#include "capture/capture_pipeline.h"
#include "capture/read_clipboard.h"
#include "editor/editor_commands.h"
#include "editor/frm_img_duzenle.h"
#include "editor/window_hosts.h"
#include "history/frm_BitmapChache.h"
#include "imaging/frm_bmp_resize.h"
#include "platform/platform_services.h"
#include "platform/show_main_form.h"
#include "settings/frm_fayarlar.h"
#include "settings/settings_store.h"
#include "widgets/message_boxes.h"

#include <QCoreApplication>

#include <optional>

namespace velamo {

Program::Program()
    : window_(std::make_unique<Timg_duzenle>(document_)),
      hosts_(std::make_unique<WindowHosts>(*window_, document_, settings_)),
      fayarlarForm_(std::make_unique<Tfayarlar>(window_.get())),
      historyForm_(std::make_unique<TBitmapChache_>(history_, window_.get())),
      resizeForm_(std::make_unique<Tbmp_resize>(nullptr)) {
    window_->useSettingsAndDialogs(settings_, *historyForm_, *resizeForm_);
    connect(historyForm_.get(), &TBitmapChache_::entryChosen, this,
            [this](int index) { document_.edit([&] { restoreHistoryEntry(document_, index); }); });
    connect(window_.get(), &Timg_duzenle::settingsAsked, this, &Program::editSettings);
    // A capture while the dialog is open takes the settings it shows.
    connect(fayarlarForm_.get(), &Tfayarlar::edited, this,
            [this](const Settings& shown) { settings_ = shown; });
    connect(window_.get(), &Timg_duzenle::clipboardReadAsked, this, [this] {
        // Read beside the window: a slow owner does not freeze it, and what it sends comes
        // as a capture.
        if (clipboard_)
            clipboard_->readCurrent();
    });
    connect(window_.get(), &Timg_duzenle::exitPressed, this, &Program::exit);
    connect(window_.get(), &Timg_duzenle::closedForGood, this, &Program::end);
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

    settings_ = loadSettings();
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

void Program::hotkeyPressed() {
    setShowMainForm(true);
    window_->showInFront();
}

void Program::exit() {
    setWatching(false);
    end();
}

void Program::end() {
    if (ending_)
        return;
    ending_ = true;
    // Given up while the window still shows, so that a copy started once it is gone finds
    // nothing held.
    if (clipboard_)
        disconnect(clipboard_.get(), nullptr, this, nullptr);
    if (hotkey_)
        hotkey_->unregisterHotkey();
    emit ending();
    window_->close();
    QCoreApplication::exit(0);
}

void Program::editSettings() {
    settings_ = fayarlarForm_->edit(settings_);
    storeSettings(settings_);
}

void Program::setWatching(bool on) {
    watchClipboard_ = on;
    window_->setClosingHides(on);
}

} // namespace velamo
