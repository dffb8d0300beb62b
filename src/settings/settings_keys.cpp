#include "settings/settings_keys.h"

#include "platform/config_folder.h"
#include "settings/ini_file.h"

namespace velamo {

QString settingsFilePath() {
    return configFolder() + QStringLiteral("/velamo.ini");
}

Settings readSettings(const QString& path) {
    const IniFile file(path);
    Settings settings;
    for (const SettingsKey& k : kSettingsKeys) {
        const QStringView key(k.key);
        if (k.flag)
            settings.*k.flag = file.readBool(kSettingsSection, key, k.defaultValue != 0);
        else if (k.text)
            settings.*k.text = file.readString(kSettingsSection, key).value_or(QString());
        else
            settings.*k.format =
                autoSaveFormatOfIndex(file.readInteger(kSettingsSection, key, k.defaultValue));
    }
    return settings;
}

void writeSettings(const QString& path, const Settings& settings) {
    IniFile file(path);
    for (const SettingsKey& k : kSettingsKeys) {
        const QStringView key(k.key);
        if (k.flag && !k.writtenAtDefault && int(settings.*k.flag) == k.defaultValue &&
            !file.readString(kSettingsSection, key))
            continue;
        if (k.flag)
            file.writeBool(kSettingsSection, key, settings.*k.flag);
        else if (k.text) {
            // Absent until first set: a file of someone who never chose keeps its keys.
            const QString& text = settings.*k.text;
            if (!text.isEmpty() || file.readString(kSettingsSection, key))
                file.writeString(kSettingsSection, key, text);
        } else
            file.writeInteger(kSettingsSection, key, indexOfAutoSaveFormat(settings.*k.format));
    }
    file.save();
}

} // namespace velamo
