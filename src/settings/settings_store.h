#pragma once
// The settings as the program keeps them between runs: the settings file and the session's
// autostart entry.
#include "settings/settings.h"

namespace velamo {

// The settings file's values (the file-name prompt kept only with auto-save) and whether
// the autostart entry is there. Never throws: what cannot be read keeps its default.
Settings loadSettings();

// Writes the autostart entry (this program, started hidden) or removes it, then the settings
// file. Throws Error when either cannot be written; the settings file is not written after
// a failed autostart write.
void storeSettings(const Settings& settings);

} // namespace velamo
