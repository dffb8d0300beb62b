#pragma once
// The settings dialog "Ayarlar": its controls edit a settings value the program holds.
#include "settings/settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velamo {

class Tfayarlar : public QDialog {
    Q_OBJECT
  public:
    explicit Tfayarlar(QWidget* parent = nullptr);

    // Shows the dialog modally with the controls set from settings (the file-name prompt
    // only with auto-save) and returns the settings as the controls show them when it
    // closes, however it closes.
    Settings edit(const Settings& settings);

    void setVisible(bool visible) override;

  signals:
    // Every change of a control while the dialog is open: the settings as they now show.
    void edited(const Settings& settings);

  protected:
    void showEvent(QShowEvent* event) override; // FormShow

  private:
    QCheckBox* chk1 = nullptr;      // start with the session
    QComboBox* ComboBox1 = nullptr; // default format: 0 "JPG", 1 "BMP", -1 none
    QCheckBox* chk2 = nullptr;      // save automatically after a capture
    QCheckBox* chk3 = nullptr;      // ask for the file name when saving automatically
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    // Below the specified controls: the folder of automatic saves, empty for the desktop.
    QLabel* Label3 = nullptr;
    QLineEdit* edtKlasor = nullptr;
    QToolButton* btnKlasor = nullptr; // "…": a folder dialog
    // Below the specified controls: the clipboard kept holding the edited picture.
    QCheckBox* chk4 = nullptr;

    // chk3 can be on only while chk2 is; runs on every change of chk2, by code too.
    void chk2Click();
    void btnKlasorClick();
    Settings shown() const;
    void fitTexts();
    bool textsFitted_ = false;
};

} // namespace velamo
