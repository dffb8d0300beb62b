#pragma once
// The settings dialog "Ayarlar": its controls are the only copy of the settings in memory.
#include <QDialog>

class QCheckBox;
class QComboBox;

namespace velamo {

class Tfayarlar : public QDialog {
    Q_OBJECT
public:
    explicit Tfayarlar(QWidget* parent = nullptr);

    // Reads the settings file and the autostart entry into the controls (once, at start).
    void Load();
    // Shows the dialog modally, then writes the autostart entry and the settings file.
    void Edit();

    QCheckBox* chk1 = nullptr;      // start with the session
    QComboBox* ComboBox1 = nullptr; // default format: 0 "JPG", 1 "BMP", -1 none
    QCheckBox* chk2 = nullptr;      // save automatically after a capture
    QCheckBox* chk3 = nullptr;      // ask for the file name when saving automatically
};

} // namespace velamo
