#pragma once
// Ctrl+F12 in Wayland sessions, through the GlobalShortcuts portal: the application id is
// registered where the portal has the host Registry, one session is made, and the shortcut
// is bound only when the portal does not keep it from an earlier run. A missing or refusing
// portal leaves the program without a hotkey, silently, as a refused X11 grab does.
#include "platform/app_id.h"
#include "platform/hotkey.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace velamo {

// The shortcut's id at the portal.
inline constexpr char kPortalShortcutId[] = "show-window";

std::unique_ptr<Hotkey>
makePortalHotkey(const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace velamo
