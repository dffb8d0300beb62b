#include "platform/platform_services.h"

#include "platform/backend_choice.h"
#include "platform/portal/hotkey.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/clipboard_offer.h"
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

ClipboardFactory& clipboardOverride() {
    static ClipboardFactory factory;
    return factory;
}

HotkeyFactory& hotkeyOverride() {
    static HotkeyFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<Clipboard> makeClipboard() {
    if (clipboardOverride())
        return clipboardOverride()();
    // Our own backends: Qt's wait on the owner with the event loop stopped, and under
    // Wayland see changes only while a window of ours has focus.
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    SessionFacts facts;
    facts.offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                      QGuiApplication::platformName() == QLatin1String("minimal");
    facts.waylandDisplay = isSet("WAYLAND_DISPLAY");
    facts.x11Display = isSet("DISPLAY");
    std::unique_ptr<DataControl> dataControl;
    if (!facts.offscreen && facts.waylandDisplay)
        dataControl = DataControl::connectToDisplay();
    facts.waylandDataControl = dataControl != nullptr;

    switch (chooseClipboardBackend(facts)) {
    case ClipboardBackend::Wayland:
        return std::make_unique<WaylandClipboard>(std::move(dataControl));
    case ClipboardBackend::X11:
        if (std::unique_ptr<X11Clipboard> x11 = X11Clipboard::connectToDisplay())
            return x11;
        facts.x11Display = false;
        break;
    case ClipboardBackend::Qt:
        break;
    }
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
        if (std::unique_ptr<Hotkey> x11 = makeX11Hotkey())
            return x11;
    }
    // A Wayland compositor gives global keys only through the portal.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        return makePortalHotkey();
    return makeNullHotkey();
}

void setClipboardFactory(ClipboardFactory factory) {
    clipboardOverride() = std::move(factory);
}

void setHotkeyFactory(HotkeyFactory factory) {
    hotkeyOverride() = std::move(factory);
}

} // namespace velamo
