#include "imaging/frm_resim_bosluklari.h"

#include "imaging/dialog_parts.h"
#include "widgets/accessible_names.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace velamo {

Tresim_bosluklari::Tresim_bosluklari(QWidget* parent) : QDialog(parent) {
    setUpDialog(*this, "resim_bosluklari", QStringLiteral("Boşluklar"), 186, 172);

    Label1 = addLabel(this, "Label1", QStringLiteral("Sol Boşluk"), 8, 13);
    Label2 = addLabel(this, "Label2", QStringLiteral("Sağ Boşluk"), 8, 37);
    Label3 = addLabel(this, "Label3", QStringLiteral("Üst Boşluk"), 8, 61);
    Label4 = addLabel(this, "Label4", QStringLiteral("Alt Boşluk"), 8, 85);
    Label5 = addLabel(this, "Label5", QStringLiteral(":"), 69, 13);
    Label6 = addLabel(this, "Label6", QStringLiteral(":"), 69, 37);
    Label7 = addLabel(this, "Label7", QStringLiteral(":"), 69, 61);
    Label8 = addLabel(this, "Label8", QStringLiteral(":"), 69, 85);
    q1 = addSpinEdit(this, "q1", QRect(85, 8, 73, 22), 10);
    q2 = addSpinEdit(this, "q2", QRect(85, 32, 73, 22), 10);
    q3 = addSpinEdit(this, "q3", QRect(85, 56, 73, 22), 10);
    q4 = addSpinEdit(this, "q4", QRect(85, 80, 73, 22), 10);
    Label9 = addLabel(this, "Label9", QStringLiteral("Pix"), 162, 13);
    Label10 = addLabel(this, "Label10", QStringLiteral("Pix"), 162, 36);
    Label11 = addLabel(this, "Label11", QStringLiteral("Pix"), 162, 61);
    Label12 = addLabel(this, "Label12", QStringLiteral("Pix"), 162, 85);
    Button1 = addButton(*this, "Button1", QStringLiteral("Tamam"), QRect(23, 136, 65, 25), true);
    Button2 = addButton(*this, "Button2", QStringLiteral("Vazgeç"), QRect(98, 136, 65, 25), false);
    chk1 = new QCheckBox(QStringLiteral("Oran Zorla"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(85, 107, 73, 17);
    fitWidth(chk1);

    for (const auto& [label, edit] : {std::pair(Label1, q1), std::pair(Label2, q2),
                                      std::pair(Label3, q3), std::pair(Label4, q4)}) {
        tieLabel(label, edit, label->text());
        edit->setAccessibleDescription(QStringLiteral("piksel"));
    }

    setTabOrder(q1, q2);
    setTabOrder(q2, q3);
    setTabOrder(q3, q4);
    setTabOrder(q4, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, chk1);

    connect(q2, &SpinEdit::changed, this, &Tresim_bosluklari::q2Change);
}

std::optional<Margins> Tresim_bosluklari::ask() {
    Tresim_bosluklari dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Margins{dialog.q1->Value(), dialog.q2->Value(), dialog.q3->Value(), dialog.q4->Value()};
}

void Tresim_bosluklari::setVisible(bool visible) {
    // Only a hidden dialog is centred, so one already on screen keeps the place the user gave it.
    if (visible && !isVisible())
        centreOnScreen(*this);
    QDialog::setVisible(visible);
}

// With chk1 ticked, entering 25 in q2 puts 25 in all four boxes. Ticking chk1 copies nothing by
// itself; the next change of q2 does.
void Tresim_bosluklari::q2Change() {
    if (!chk1->isChecked())
        return;
    // Writing the value a box already shows changes nothing; a text that is not the plain
    // form of the value is rewritten, which runs this once more and settles.
    const int value = q2->Value();
    // The value is read once, before any box is written, so all four get the same number even if
    // writing q2 runs this handler again.
    q1->setValue(value);
    q2->setValue(value);
    q3->setValue(value);
    q4->setValue(value);
}

} // namespace velamo
