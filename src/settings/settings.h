#pragma once
// The user's settings as one value: held by the program, read from the settings file and
// the autostart entry at start, edited by the settings dialog, and copied into each
// capture.
#include <QString>

namespace velamo {

// The default file format, by its index in the settings dialog's list. A stored number
// other than 0, 1 and 2 selects nothing (None); what a save then writes is in
// capture/save_format.h.
enum class AutoSaveFormat { None = -1, Jpg = 0, Bmp = 1, Png = 2 };

// The format of a stored index: 0 Jpg, 1 Bmp, 2 Png, anything else None.
constexpr AutoSaveFormat autoSaveFormatOfIndex(int index) {
    return index == 0   ? AutoSaveFormat::Jpg
           : index == 1 ? AutoSaveFormat::Bmp
           : index == 2 ? AutoSaveFormat::Png
                        : AutoSaveFormat::None;
}
// The index stored for it (None is -1).
constexpr int indexOfAutoSaveFormat(AutoSaveFormat format) {
    return static_cast<int>(format);
}

struct Settings {
    bool autoSave = false;    // save at once after a capture (chk2)
    bool askFileName = false; // ask for the name when saving so (chk3, key eFlNm)
    AutoSaveFormat autoSaveType = AutoSaveFormat::Jpg; // ComboBox1
    // Start with the session (chk1). Not in the settings file: the session's autostart
    // entry holds it (platform/autostart.h).
    bool startWithSession = false;
    // The folder automatic saves land in (key autoSaveFolder); empty for the desktop.
    QString saveFolder = QString();
    // The clipboard holds the edited picture after every edit (chk4, key keepClipboard).
    bool keepClipboard = false;

    // The file name is asked only with auto-save: askFileName alone asks nothing.
    bool asksFileName() const { return autoSave && askFileName; }

    bool operator==(const Settings&) const = default;
};

} // namespace velamo
