#pragma once
// The margins dialog "Boşluklar": the widths of four margins in pixels. Made for one
// command and freed after it.
#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velamo {

class SpinEdit;

// The widths of the four margins a margins command adds, in pixels.
struct Margins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class Tresim_bosluklari : public QDialog {
    Q_OBJECT
  public:
    explicit Tresim_bosluklari(QWidget* parent = nullptr);

    // Makes the dialog for this one command and shows it modally; the margins when it
    // closed with "Tamam", none when it was cancelled. The dialog is freed before this
    // returns.
    static std::optional<Margins> ask();

    void setVisible(bool visible) override;

  private:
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

    void q2Change();
};

} // namespace velamo
