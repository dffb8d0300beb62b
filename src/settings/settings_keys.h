#pragma once
// The settings file: keys, types and defaults in one table, read and written by one piece
// of code. The autostart entry is stored elsewhere (platform/autostart.h).
#include "settings/settings.h"

#include <QString>

namespace velamo {

// The section holding every key.
inline constexpr char16_t kSettingsSection[] = u"Velamo";

struct SettingsKey {
    const char16_t* key;
    bool Settings::*flag;             // a boolean, stored "1"/"0"; or
    AutoSaveFormat Settings::*format; // a format, stored as its index; or
    QString Settings::*text;          // a text in double quotes; absent = empty, and an
                                      // empty one is written only over a stored one
    int defaultValue;
    // False for the keys beyond the first three: absent until first set, so that the file
    // of someone who never chose keeps exactly its keys.
    bool writtenAtDefault = true;
};

inline constexpr SettingsKey kSettingsKeys[] = {
    {u"autoSave", &Settings::autoSave, nullptr, nullptr, 0},
    {u"eFlNm", &Settings::askFileName, nullptr, nullptr, 0},
    {u"autoSaveType", nullptr, &Settings::autoSaveType, nullptr, 0},
    {u"autoSaveFolder", nullptr, nullptr, &Settings::saveFolder, 0},
    {u"keepClipboard", &Settings::keepClipboard, nullptr, nullptr, 0, false},
};

// velamo.ini in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
QString settingsFilePath();

// Missing file, section or key, or a value that is no number: the key's default. Never
// throws. The values are as stored: askFileName may be on without autoSave.
Settings readSettings(const QString& path);
// Rewrites the keys in one atomic write, keeping everything else in the file.
// Throws Error("\"<path>\" dosyasına yazılamıyor"); the file is then as it was.
void writeSettings(const QString& path, const Settings& settings);

} // namespace velamo
