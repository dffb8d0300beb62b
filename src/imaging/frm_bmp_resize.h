#pragma once
// The resize dialog "Boyutlandır": a new width and height in pixels or percent, with the
// ratio kept on request. Created hidden at start and kept for the whole run.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velamo {

class SpinEdit;

class Tbmp_resize : public QDialog {
    Q_OBJECT
  public:
    explicit Tbmp_resize(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr; // "Genişlik"
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr; // "Yükseklik"
    QLabel* Label4 = nullptr;
    SpinEdit* wi = nullptr;         // width; its Tag is the picture's starting width
    SpinEdit* he = nullptr;         // height; its Tag is the starting height
    QPushButton* Button1 = nullptr; // "Tamam"
    QPushButton* Button2 = nullptr; // "Vazgeç"
    QComboBox* c1 = nullptr;        // unit of the width: 0 "Pix", 1 "%"
    QComboBox* c2 = nullptr;        // unit of the height
    QCheckBox* chk1 = nullptr;      // "Oran Zorla": keep the ratio

    // Shows the dialog modally; true when it closed with "Tamam".
    bool runModal();

    // Both boxes back to 100 % or to the starting size, by their units.
    void ResetValues();
    // The other side from the leading one (1 width, 2 height), by the starting sizes.
    void SyncOther(int which);

    void setVisible(bool visible) override;

  public slots:
    void FormShow();
    void c1Change();
    void c2Change();
    void wiChange();
    void heChange();
    void wiExit();
    void heExit();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Whether the control has the focus in the shown dialog.
    bool isActiveControl(const QWidget* control) const;
};

} // namespace velamo
