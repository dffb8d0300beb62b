// The format menu (invert, grey, colour depth), the resize and the margins commands.
#include "editor/frm_img_duzenle.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace velamo {

void Timg_duzenle::SpeedButton2Click() {} // margins
void Timg_duzenle::Button4Click() {}      // resize
void Timg_duzenle::AddMargins(int, int) {}
void Timg_duzenle::SetWaitCursor(bool) {}

void Timg_duzenle::BitBtn2Click() {
    popUpBelow(mnxxp, BitBtn2);
}
void Timg_duzenle::RenkleriTersevir1Click() {} // invert
void Timg_duzenle::q8Click(QAction*) {}        // grey

void Timg_duzenle::eren1Click(QAction* entry) {
    entry->setChecked(true);
}

} // namespace velamo
