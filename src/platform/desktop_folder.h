#pragma once
// The user's desktop folder, where automatic saves land.
#include <QString>

namespace velamo {

// The XDG desktop folder without a trailing '/'. A missing folder is created; when that
// fails, the home folder is used. Throws Error when neither is usable, so that a save never
// falls back to the file-system root.
QString desktopFolder();

// The rule behind desktopFolder(), with both candidates given: `desktop` (created when
// missing), else `home`. Empty candidates and the root folder are never chosen.
QString desktopFolderFrom(const QString& desktop, const QString& home);

} // namespace velamo
