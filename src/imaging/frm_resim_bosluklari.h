#pragma once
// The margins dialog "Boşluklar": the widths of four margins in pixels. Made for one
// command and freed after it.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velamo {

class SpinEdit;

class Tresim_bosluklari : public QDialog {
    Q_OBJECT
  public:
    explicit Tresim_bosluklari(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // "Sol Boşluk"
    QLabel* Label2 = nullptr; // "Sağ Boşluk"
    QLabel* Label3 = nullptr; // "Üst Boşluk"
    QLabel* Label4 = nullptr; // "Alt Boşluk"
    QLabel* Label5 = nullptr; // ":" after each
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    SpinEdit* q1 = nullptr;   // left
    SpinEdit* q2 = nullptr;   // right; with "Oran Zorla" ticked it sets all four
    SpinEdit* q3 = nullptr;   // top
    SpinEdit* q4 = nullptr;   // bottom
    QLabel* Label9 = nullptr; // "Pix" after each
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* Button1 = nullptr; // "Tamam"
    QPushButton* Button2 = nullptr; // "Vazgeç"
    QCheckBox* chk1 = nullptr;      // "Oran Zorla": all margins equal

    // Shows the dialog modally; true when it closed with "Tamam".
    bool runModal();

    void setVisible(bool visible) override;

  public slots:
    void q2Change();
};

} // namespace velamo
