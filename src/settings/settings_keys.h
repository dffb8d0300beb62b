#pragma once
// The stored settings: keys, types and defaults in one table, read and written by one piece
// of code. The autostart entry is stored elsewhere (platform/autostart.h).
#include <QString>

namespace velamo {

struct StoredSettings {
    bool autoSave = false;    // chk2
    bool askFileName = false; // chk3, key eFlNm
    int autoSaveType = 0;     // ComboBox1's index: 0 JPG, 1 BMP, -1 none
};

// The section holding every key.
inline constexpr char16_t kSettingsSection[] = u"Velamo";

struct SettingsKey {
    const char16_t* key;
    bool StoredSettings::*flag;  // a boolean, stored "1"/"0"; or
    int StoredSettings::*number; // a decimal integer
    int defaultValue;
};

inline constexpr SettingsKey kSettingsKeys[] = {
    {u"autoSave", &StoredSettings::autoSave, nullptr, 0},
    {u"eFlNm", &StoredSettings::askFileName, nullptr, 0},
    {u"autoSaveType", nullptr, &StoredSettings::autoSaveType, 0},
};

// velamo.ini in the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
QString settingsFilePath();

// Missing file, section or key, or a value that is no number: the key's default. Never throws.
StoredSettings readSettings(const QString& path);
// Rewrites the keys in one atomic write, keeping everything else in the file.
// Throws Error("\"<path>\" dosyasına yazılamıyor"); the file is then as it was.
void writeSettings(const QString& path, const StoredSettings& settings);

} // namespace velamo
