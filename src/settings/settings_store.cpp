#include "settings/settings_store.h"

#include "platform/autostart.h"
#include "settings/settings_keys.h"

#include <QCoreApplication>

namespace velamo {

Settings loadSettings() {
    Settings settings = readSettings(settingsFilePath());
    settings.askFileName = settings.asksFileName();
    const auto autostart = createAutostart();
    if (autostart->open())
        settings.startWithSession = !autostart->command().isEmpty();
    return settings;
}

void storeSettings(const Settings& settings) {
    const auto autostart = createAutostart();
    if (autostart->open()) {
        if (settings.startWithSession)
            autostart->write(QCoreApplication::applicationFilePath(), {QStringLiteral("-hd")});
        else
            autostart->remove();
    }
    writeSettings(settingsFilePath(), settings);
}

} // namespace velamo
