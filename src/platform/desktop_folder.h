#pragma once
// The user's desktop folder, where automatic saves land, or the folder the user chose.
#include <QString>

namespace velamo {

// The XDG desktop folder without a trailing '/'. A missing folder is created; when that
// fails, the home folder is used. Throws Error when neither is usable, so that a save never
// falls back to the file-system root.
QString desktopFolder();

// The rule behind desktopFolder(), with both candidates given: `desktop` (created when
// missing), else `home`. Empty candidates and the root folder are never chosen.
QString desktopFolderFrom(const QString& desktop, const QString& home);

// The folder the user chose for automatic saves, without a trailing '/': "~/" and a
// relative path start at the home folder; a missing folder is created. Throws Error saying
// what is wrong when it cannot be made, is no folder, is the root or cannot be written:
// a save never lands anywhere else than where the user said.
QString chosenSaveFolder(const QString& path);

} // namespace velamo
