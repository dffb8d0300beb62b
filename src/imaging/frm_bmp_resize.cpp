#include "imaging/frm_bmp_resize.h"

#include "imaging/dialog_parts.h"
#include "imaging/var_global.h"
#include "widgets/accessible_names.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstdint>

namespace velamo {

namespace {

// Indices into the unit boxes, so they must match the order of the items added in unitBox.
constexpr int kPixels = 0;
constexpr int kPercent = 1;

QComboBox* unitBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->addItems({QStringLiteral("Pix"), QStringLiteral("%")});
    box->setCurrentIndex(kPixels);
    box->setGeometry(geometry);
    return box;
}

} // namespace

Tbmp_resize::Tbmp_resize(QWidget* parent) : QDialog(parent) {
    setUpDialog(*this, "bmp_resize", QStringLiteral("Boyutlandır"), 201, 123);

    Label2 = addLabel(this, "Label2", QStringLiteral("Genişlik"), 13, 15);
    Label1 = addLabel(this, "Label1", QStringLiteral(":"), 71, 15);
    Label3 = addLabel(this, "Label3", QStringLiteral("Yükseklik"), 13, 39);
    Label4 = addLabel(this, "Label4", QStringLiteral(":"), 71, 39);
    wi = addSpinEdit(this, "wi", QRect(77, 10, 73, 22), 1);
    he = addSpinEdit(this, "he", QRect(77, 34, 73, 22), 1);
    Button1 = addButton(*this, "Button1", QStringLiteral("Tamam"), QRect(30, 89, 65, 25), true);
    Button2 = addButton(*this, "Button2", QStringLiteral("Vazgeç"), QRect(105, 89, 65, 25), false);
    // Two pixels wider than the design's 41: the style insets the text a pixel from each
    // side of the field it clips to, and "Pix" lost the end of its "x" (at 1.5x, two
    // device pixels).
    c1 = unitBox(this, "c1", QRect(151, 10, 43, 21));
    c2 = unitBox(this, "c2", QRect(151, 34, 43, 21));
    chk1 = new QCheckBox(QStringLiteral("Oran Zorla"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(79, 62, 97, 17);
    chk1->setChecked(true);
    fitWidth(chk1);

    tieLabel(Label2, wi, QStringLiteral("Genişlik"));
    tieLabel(Label3, he, QStringLiteral("Yükseklik"));
    c1->setAccessibleName(QStringLiteral("Genişlik birimi"));
    c2->setAccessibleName(QStringLiteral("Yükseklik birimi"));

    setTabOrder(wi, he);
    setTabOrder(he, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, c1);
    setTabOrder(c1, c2);
    setTabOrder(c2, chk1);

    connect(wi, &SpinEdit::changed, this, &Tbmp_resize::wiChange);
    connect(he, &SpinEdit::changed, this, &Tbmp_resize::heChange);
    connect(wi, &SpinEdit::exited, this, &Tbmp_resize::wiExit);
    connect(he, &SpinEdit::exited, this, &Tbmp_resize::heExit);
    // Only the user's choice of a unit runs these; setting an index from code does not.
    connect(c1, &QComboBox::activated, this, &Tbmp_resize::c1Change);
    connect(c2, &QComboBox::activated, this, &Tbmp_resize::c2Change);
}

std::optional<ResizeRequest> Tbmp_resize::ask(QSize start) {
    // The dialog is not shown yet: these writes start no coupling.
    wi->setValue(start.width());
    wi->setTag(wi->Value());
    he->setValue(start.height());
    he->setTag(he->Value());
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // A percent of the starting size, in 64 bits; the box then holds it, within its range.
    // Returns the size asked for, which a failure names rather than the one held.
    auto asked = [](SpinEdit& box, const QComboBox& unit) -> std::int64_t {
        if (unit.currentIndex() != kPercent)
            return box.Value();
        const std::int64_t product = std::int64_t(box.Value()) * box.Tag();
        const auto pixels = std::int64_t(std::trunc(double(product) / 100.0));
        box.setValue(pixels);
        return pixels;
    };
    const std::int64_t askedWidth = asked(*wi, *c1);
    const std::int64_t askedHeight = asked(*he, *c2);
    return ResizeRequest{wi->Value(), he->Value(), askedWidth, askedHeight};
}

void Tbmp_resize::setVisible(bool visible) {
    // Centres only when going from hidden to shown, so a repeated show does not pull back a dialog
    // the user has moved. It happens before the base call, so the window appears in place.
    if (visible && !isVisible())
        centreOnScreen(*this);
    QDialog::setVisible(visible);
}

void Tbmp_resize::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Runs from showEvent. The units go back to pixels without touching the values, since setting an
// index from code does not run c1Change or c2Change. The check box also keeps its last state.
void Tbmp_resize::FormShow() {
    c1->setCurrentIndex(kPixels);
    c2->setCurrentIndex(kPixels);
    wi->setFocus();
}

void Tbmp_resize::c1Change() {
    c2->setCurrentIndex(c1->currentIndex());
    ResetValues();
}

void Tbmp_resize::c2Change() {
    c1->setCurrentIndex(c2->currentIndex());
    ResetValues();
}

// Tests each box's own unit; c1Change and c2Change have made the two equal by then. While a unit
// box has the focus, the change handlers return early, so neither value set here recomputes the
// other.
void Tbmp_resize::ResetValues() {
    wi->setValue(c1->currentIndex() == kPercent ? 100 : wi->Tag());
    he->setValue(c2->currentIndex() == kPercent ? 100 : he->Tag());
}

// Stops the two boxes from driving each other: when wi sets he, he lacks the focus and heChange
// returns. A hidden dialog still remembers a focus widget, hence the visibility test, which keeps
// values set before showing from being coupled.
bool Tbmp_resize::isActiveControl(const QWidget* control) const {
    return isVisible() && focusWidget() == control;
}

void Tbmp_resize::wiChange() {
    if (!chk1->isChecked() || wi->text().isEmpty() || !isActiveControl(wi))
        return;
    // In percent the number is copied as it is: 50 in wi puts 50 in he.
    if (c1->currentIndex() == kPixels)
        SyncOther(1);
    else if (c1->currentIndex() == kPercent)
        he->setValue(wi->heldValue());
}

void Tbmp_resize::heChange() {
    if (!chk1->isChecked() || he->text().isEmpty() || !isActiveControl(he))
        return;
    if (c2->currentIndex() == kPixels)
        SyncOther(2);
    else if (c2->currentIndex() == kPercent)
        wi->setValue(he->heldValue());
}

// The coupling follows the value the leading box will hold, never one it cannot hold (a
// number past its range, typed on the way to the bound it will show).
void Tbmp_resize::SyncOther(int which) {
    // With a starting size of 400 by 300 and 200 held in wi, the call is ScaleByRatio(400, 200,
    // 300). Starting from the Tags rather than the other box's current value keeps rounding from
    // adding up over several edits.
    if (which == 1)
        he->setValue(ScaleByRatio(wi->Tag(), wi->heldValue(), he->Tag()));
    else if (which == 2)
        wi->setValue(ScaleByRatio(he->Tag(), he->heldValue(), wi->Tag()));
}

void Tbmp_resize::wiExit() {
    if (!wi->text().isEmpty())
        return;
    // The undo comes first, because SyncOther reads the held value. The coupling is called
    // directly, as wiChange acts only while wi has the focus.
    wi->undo();
    if (c1->currentIndex() == kPixels)
        SyncOther(1);
}

void Tbmp_resize::heExit() {
    if (!he->text().isEmpty())
        return;
    he->undo();
    if (c2->currentIndex() == kPixels)
        SyncOther(2);
}

} // namespace velamo
