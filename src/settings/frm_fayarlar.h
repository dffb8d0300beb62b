#pragma once
// The settings dialog "Ayarlar": its controls are the only copy of the settings in memory.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;

namespace velamo {

class Tfayarlar : public QDialog {
    Q_OBJECT
  public:
    explicit Tfayarlar(QWidget* parent = nullptr);

    // Reads the settings file and the autostart entry into the controls (once, at start).
    // Never throws: what cannot be read keeps its default.
    void Load();
    // Shows the dialog modally, then writes the autostart entry and the settings file.
    // Throws Error when either cannot be written (the settings file is not written after
    // a failed autostart write).
    void Edit();

    QCheckBox* chk1 = nullptr;      // start with the session
    QComboBox* ComboBox1 = nullptr; // default format: 0 "JPG", 1 "BMP", -1 none
    QCheckBox* chk2 = nullptr;      // save automatically after a capture
    QCheckBox* chk3 = nullptr;      // ask for the file name when saving automatically
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;

    void setVisible(bool visible) override;

  public slots:
    // chk3 can be on only while chk2 is; runs on every change of chk2, by code too.
    void chk2Click();

  protected:
    void showEvent(QShowEvent* event) override; // FormShow

  private:
    void fitTexts();
    bool textsFitted_ = false;
};

} // namespace velamo
