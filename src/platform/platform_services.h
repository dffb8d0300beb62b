#pragma once
// src/platform holds the service interfaces, this chooser and one folder per family of
// backends (x11/, wayland/, portal/, posix/, xdg/, qt/); only backend files speak to the
// system, and only this library sees them.
//
// The one place that picks the clipboard and hotkey backends for the platform the
// application runs on. Tests put their own doubles in with the set...Factory calls.
#include "platform/clipboard.h"
#include "platform/clipboard_offer.h"
#include "platform/hotkey.h"

#include <QString>

#include <functional>
#include <memory>

namespace velamo {

using ClipboardFactory = std::function<std::unique_ptr<Clipboard>()>;
using HotkeyFactory = std::function<std::unique_ptr<Hotkey>()>;

// The clipboard of the running application (a test's double when one is set).
std::unique_ptr<Clipboard> makeClipboard();
// The X11 hotkey under xcb, the GlobalShortcuts portal's under Wayland; a hotkey that is
// never there elsewhere (offscreen).
std::unique_ptr<Hotkey> makeHotkey();

// The clipboard backend this session would give, and why, for a status told without a
// running copy (the display is asked, not the toolkit).
QString clipboardChoiceHere();

// Velamo's own copies, served by the backend that goes with the clipboard watch (X11, data
// control, else Qt's); the watch is told which holdings are its own, so that it never
// captures them.
std::unique_ptr<ClipboardOffer> makeClipboardOffer(Clipboard& watch);

// Replace what make... returns; an empty function gives back the platform's choice.
void setClipboardFactory(ClipboardFactory factory);
void setHotkeyFactory(HotkeyFactory factory);

} // namespace velamo
