#pragma once
// The user's configuration folder, where the settings file lives.
#include <QString>

namespace velamo {

// The folder without a trailing '/': $XDG_CONFIG_HOME when set to an absolute path,
// otherwise ~/.config.
QString configFolder();

} // namespace velamo
