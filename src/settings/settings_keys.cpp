#include "settings/settings_keys.h"

#include "platform/config_folder.h"
#include "settings/ini_file.h"

namespace velamo {

QString settingsFilePath() {
    return configFolder() + QStringLiteral("/velamo.ini");
}

StoredSettings readSettings(const QString& path) {
    const IniFile file(path);
    StoredSettings settings;
    for (const SettingsKey& k : kSettingsKeys) {
        const QStringView key(k.key);
        if (k.flag)
            settings.*k.flag = file.readBool(kSettingsSection, key, k.defaultValue != 0);
        else
            settings.*k.number = file.readInteger(kSettingsSection, key, k.defaultValue);
    }
    return settings;
}

void writeSettings(const QString& path, const StoredSettings& settings) {
    IniFile file(path);
    for (const SettingsKey& k : kSettingsKeys) {
        const QStringView key(k.key);
        if (k.flag)
            file.writeBool(kSettingsSection, key, settings.*k.flag);
        else
            file.writeInteger(kSettingsSection, key, settings.*k.number);
    }
    file.save();
}

} // namespace velamo
