#pragma once
// The resize dialog "Boyutlandır": a new width and height in pixels or percent, with the
// ratio kept on request. Created hidden at start and kept for the whole run.
#include <QDialog>
#include <QSize>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velamo {

class SpinEdit;

// The size a resize asks for, in pixels (a percent already taken of the starting size).
struct ResizeRequest {
    int width = 0;
    int height = 0;
    // The size asked for, which a failure names: a percent may ask for more than the boxes
    // hold, and they then hold their largest value. Zero: the size above.
    std::int64_t askedWidth = 0;
    std::int64_t askedHeight = 0;
};

class Tbmp_resize : public QDialog {
    Q_OBJECT
  public:
    explicit Tbmp_resize(QWidget* parent = nullptr);

    // Shows the dialog modally for a picture of the starting size; the new size when it
    // closed with "Tamam", none when it was cancelled.
    std::optional<ResizeRequest> ask(QSize start);

    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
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

    // Both boxes back to 100 % or to the starting size, by their units.
    void ResetValues();
    // The other side from the leading one (1 width, 2 height), by the starting sizes.
    void SyncOther(int which);

    void FormShow();
    void c1Change();
    void c2Change();
    void wiChange();
    void heChange();
    void wiExit();
    void heExit();

    // Whether the control has the focus in the shown dialog.
    bool isActiveControl(const QWidget* control) const;
};

} // namespace velamo
