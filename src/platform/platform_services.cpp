#include "platform/platform_services.h"

#include "platform/backend_choice.h"
#include "platform/portal/hotkey.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/status_record.h"
#include "platform/wayland/clipboard.h"
#include "platform/wayland/data_source.h"
#include "platform/x11/clipboard.h"
#include "platform/x11/clipboard_owner.h"
#include "platform/x11/hotkey.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace velamo {
namespace {

// A local static is built on first use, so a factory can be set even while other statics are still
// being constructed. Empty means no override.
ClipboardFactory& clipboardOverride() {
    static ClipboardFactory factory;
    return factory;
}

HotkeyFactory& hotkeyOverride() {
    static HotkeyFactory factory;
    return factory;
}

// What the session offers, with the compositor's data control when it has one.
SessionFacts factsOfSession(bool offscreen, std::unique_ptr<DataControl>& dataControl) {
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    SessionFacts facts;
    facts.offscreen = offscreen;
    facts.waylandDisplay = isSet("WAYLAND_DISPLAY");
    facts.x11Display = isSet("DISPLAY");
    if (!facts.offscreen && facts.waylandDisplay)
        dataControl = DataControl::connectToDisplay();
    facts.waylandDataControl = dataControl != nullptr;
    return facts;
}

QString choiceText(ClipboardBackend backend, const SessionFacts& facts,
                   const DataControl* dataControl) {
    switch (backend) {
    case ClipboardBackend::Wayland:
        return dataControl && dataControl->protocol() == DataControlProtocol::Wlr
                   ? QStringLiteral("Wayland, zwlr-data-control-unstable-v1: the compositor "
                                    "offers it, so changes are seen without focus")
                   : QStringLiteral("Wayland, ext-data-control-v1: the compositor offers it, "
                                    "so changes are seen without focus");
    case ClipboardBackend::X11:
        return facts.waylandDisplay
                   ? QStringLiteral("X11 through Xwayland: the compositor offers no data "
                                    "control, and hands copies to X")
                   : QStringLiteral("X11: an X display, changes seen without focus");
    case ClipboardBackend::Qt:
        break;
    }
    return facts.offscreen ? QStringLiteral("Qt's own: no screen (offscreen)")
                           : QStringLiteral("Qt's own, changes seen only while Velamo has "
                                            "focus: no data control and no X display");
}

} // namespace

QString clipboardChoiceHere() {
    std::unique_ptr<DataControl> dataControl;
    const SessionFacts facts = factsOfSession(false, dataControl);
    return choiceText(chooseClipboardBackend(facts), facts, dataControl.get());
}

std::unique_ptr<Clipboard> makeClipboard() {
    if (clipboardOverride())
        return clipboardOverride()();
    // Our own backends: Qt's wait on the owner with the event loop stopped, and under
    // Wayland see changes only while a window of ours has focus.
    std::unique_ptr<DataControl> dataControl;
    SessionFacts facts =
        factsOfSession(QGuiApplication::platformName() == QLatin1String("offscreen") ||
                           QGuiApplication::platformName() == QLatin1String("minimal"),
                       dataControl);

    const ClipboardBackend backend = chooseClipboardBackend(facts);
    switch (backend) {
    case ClipboardBackend::Wayland:
        recordStatusFact(StatusFact::Clipboard, choiceText(backend, facts, dataControl.get()));
        return std::make_unique<WaylandClipboard>(std::move(dataControl));
    case ClipboardBackend::X11:
        if (std::unique_ptr<X11Clipboard> x11 = X11Clipboard::connectToDisplay()) {
            recordStatusFact(StatusFact::Clipboard, choiceText(backend, facts, nullptr));
            return x11;
        }
        facts.x11Display = false;
        break;
    case ClipboardBackend::Qt:
        break;
    }
    recordStatusFact(StatusFact::Clipboard, choiceText(ClipboardBackend::Qt, facts, nullptr));
    if (warnsOfFocusOnly(facts))
        std::fputs("Velamo: this session offers no clipboard watching; clipboard changes are "
                   "seen only while Velamo has focus\n",
                   stderr);
    return std::make_unique<QtClipboard>();
}

std::unique_ptr<ClipboardOffer> makeClipboardOffer(Clipboard& watch) {
    if (auto* x11 = dynamic_cast<X11Clipboard*>(&watch)) {
        if (std::unique_ptr<X11ClipboardOwner> owner = X11ClipboardOwner::connectToDisplay()) {
            x11->ignoreOwner(owner->window());
            return owner;
        }
    }
    if (auto* wayland = dynamic_cast<WaylandClipboard*>(&watch))
        return std::make_unique<WaylandDataSource>(wayland->dataControl());
    return std::make_unique<QtClipboardOffer>();
}

std::unique_ptr<Hotkey> makeHotkey() {
    if (hotkeyOverride())
        return hotkeyOverride()();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // If no X11 hotkey can be made, control falls through to the null hotkey, as the platform
        // name is not "wayland".
        if (std::unique_ptr<Hotkey> x11 = makeX11Hotkey())
            return x11;
    }
    // A Wayland compositor gives global keys only through the portal.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return makePortalHotkey();
    return makeNullHotkey();
}

// Affects later makeClipboard calls only; a clipboard already made stays as it is.
void setClipboardFactory(ClipboardFactory factory) {
    clipboardOverride() = std::move(factory);
}

void setHotkeyFactory(HotkeyFactory factory) {
    hotkeyOverride() = std::move(factory);
}

} // namespace velamo
