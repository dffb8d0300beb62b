#include "platform/platform_services.h"

#include "platform/qt/clipboard.h"
#include "platform/x11/clipboard.h"
#include "platform/x11/hotkey.h"

#include <QGuiApplication>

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
    // Our own X11 backend: Qt's waits on the owner with the event loop stopped.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (std::unique_ptr<X11Clipboard> x11 = X11Clipboard::connectToDisplay())
            return x11;
    }
    return std::make_unique<QtClipboard>();
}

std::unique_ptr<Hotkey> makeHotkey() {
    if (hotkeyOverride())
        return hotkeyOverride()();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (std::unique_ptr<Hotkey> x11 = makeX11Hotkey())
            return x11;
    }
    return makeNullHotkey();
}

void setClipboardFactory(ClipboardFactory factory) {
    clipboardOverride() = std::move(factory);
}

void setHotkeyFactory(HotkeyFactory factory) {
    hotkeyOverride() = std::move(factory);
}

} // namespace velamo
