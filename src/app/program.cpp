#include "app/program.h"

#include "app/teardown_log.h"

#include "capture/capture_pipeline.h"
#include "capture/read_clipboard.h"
#include "editor/editor_commands.h"
#include "editor/frm_img_duzenle.h"
#include "editor/window_hosts.h"
#include "history/frm_BitmapChache.h"
#include "imaging/frm_bmp_resize.h"
#include "platform/display_depth.h"
#include "platform/platform_services.h"
#include "platform/show_main_form.h"
#include "raster/memory_policy.h"
#include "raster/pixel_pages.h"
#include "settings/frm_fayarlar.h"
#include "settings/settings_store.h"
#include "widgets/message_boxes.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <optional>
#include <utility>

namespace velamo {

Program::Program(TemporaryFileNotes* notes)
    : notes_(notes), window_(std::make_unique<Timg_duzenle>(document_)),
      hosts_(std::make_unique<WindowHosts>(*window_, document_, settings_)),
      historyForm_(std::make_unique<TBitmapChache_>(history_, window_.get())) {
    window_->useSettingsAndDialogs(settings_, *historyForm_,
                                   [this]() -> Tbmp_resize& { return resizeForm(); });
    connect(historyForm_.get(), &TBitmapChache_::entryChosen, this, [this](int index) {
        window_->picture(); // whole again, were it put away while hidden
        document_.edit([&] { restoreHistoryEntry(document_, index); });
    });
    connect(window_.get(), &Timg_duzenle::settingsAsked, this, &Program::editSettings);
    window_->useWriteNotes(notes_);
    connect(window_.get(), &Timg_duzenle::clipboardReadAsked, this, [this] {
        // Read beside the window: a slow owner does not freeze it, and what it sends comes
        // as a capture.
        if (clipboard_)
            runGuarded([this] { clipboard_->readCurrent(); }); // "Cannot open clipboard"
    });
    connect(window_.get(), &Timg_duzenle::exitPressed, this, &Program::exit);
    connect(window_.get(), &Timg_duzenle::closedForGood, this, &Program::end);
    connect(window_.get(), &Timg_duzenle::copyAsked, this,
            [this](const Bitmap& picture) { offerPicture(picture, true); });
}

Tbmp_resize& Program::resizeForm() {
    if (!resizeForm_)
        resizeForm_ = std::make_unique<Tbmp_resize>(nullptr);
    return *resizeForm_;
}

Program::~Program() {
    // FormDestroy: give Ctrl+F12 back.
    if (hotkey_)
        hotkey_->unregisterHotkey();
    // Taken down one by one, the newest first as the members would be, so that each part's
    // share of the end is timed.
    pipeline_.reset();
    teardownStep("capture pipeline");
    offer_.reset(); // it knows the watch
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

    settings_ = loadSettings();
    followEdits();
    window_->FormCreate();
    setWatching(false);

    // The first capture may save, or show the window in a hidden start; it goes through
    // the pipeline like any other. A backend that is asked has its clipboard opened now, so
    // that a clipboard that cannot be opened ends the start here: no watching. A backend
    // that fetches for itself brings its first holding once the owner has answered.
    clipboard_ = makeClipboard();
    clipboard_->setTextChooser(textToFetch);
    clipboard_->setFetchChooser(formatsToFetch);
    offer_ = makeClipboardOffer(*clipboard_);
    pipeline_ = std::make_unique<CapturePipeline>(*hosts_, *clipboard_);
    // Queued: a capture waiting for this one has started by then.
    connect(pipeline_.get(), &CapturePipeline::finished, this, &Program::captureEnded,
            Qt::QueuedConnection);
    pipeline_->setWriteNotes(notes_);
    // An asked backend is read now (a held clipboard ends the start here: no watching); its
    // holding comes from the loop, as a fetching backend's first holding does once its
    // owner has answered.
    startReadPending_ = true;
    clipboard_->readCurrent();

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
}

void Program::clipboardChanged(const ClipboardHolding& holding) {
    // Holdings come in order: a change now is the start's read or one after it. The first
    // read at start comes while watching is already on.
    startReadPending_ = false;
    if (watchClipboard_)
        pipeline_->capture(holding);
}

void Program::captureEnded() {
    if (pipeline_->busy())
        return;
    // Hidden, the program keeps no picture's pixels: the next capture maps fresh pages,
    // faulted in beside its decoding.
    window_->putPictureAway();
    if (!window_->isShownOnScreen()) {
        releaseSparePixelBlocks();
        returnFreeHeapPages();
    }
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
    teardownBegins();
    // Given up while the window still shows, so that a copy started once it is gone finds
    // nothing held.
    if (clipboard_)
        disconnect(clipboard_.get(), nullptr, this, nullptr);
    if (hotkey_)
        hotkey_->unregisterHotkey();
    // Our copy outlives the program where a clipboard manager takes it.
    if (offer_)
        offer_->handOver();
    // Text selected in a field makes the toolkit own PRIMARY, and its X11 end would then ask
    // the clipboard manager to keep it, waiting up to 5 s for an answer that some managers
    // (xfce4-clipman) never give, although the hand-over is for CLIPBOARD alone. A selection
    // ends with its owner anyway.
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
    teardownStep("clipboard and hotkey given up");
    emit ending();
    window_->close();
    QCoreApplication::exit(0);
}

void Program::editSettings() {
    if (!fayarlarForm_) {
        // Made when first asked for, as the resize dialog is: its line edit loads a font.
        fayarlarForm_ = std::make_unique<Tfayarlar>(window_.get());
        // A capture while the dialog is open takes the settings it shows.
        connect(fayarlarForm_.get(), &Tfayarlar::edited, this, [this](const Settings& shown) {
            settings_ = shown;
            followEdits();
        });
    }
    settings_ = fayarlarForm_->edit(settings_);
    followEdits();
    storeSettings(settings_);
}

void Program::offerPicture(const Bitmap& picture, bool encodeAhead) {
    if (!offer_ || picture.isEmpty())
        return;
    auto offered = std::make_shared<OfferedPicture>(picture, displayDepth());
    if (encodeAhead)
        offered->encodeAhead();
    offer_->offer(std::move(offered));
}

void Program::followEdits() {
    if (!settings_.keepClipboard) {
        document_.setEditHandler({});
        return;
    }
    // Edits can follow each other faster than a picture is encoded: each state is encoded
    // only when a program first asks for it, and never for one replaced before that.
    document_.setEditHandler([this] { offerPicture(document_.picture.bitmap(), false); });
}

void Program::setWatching(bool on) {
    watchClipboard_ = on;
    window_->setClosingHides(on);
}

} // namespace velamo
