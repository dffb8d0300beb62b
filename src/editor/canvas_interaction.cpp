// What the mouse and the keys do on the picture: pen strokes, the rubber band, the trim
// guide lines, colour picking and the read-outs; the crop and the unit menu.
#include "editor/frm_img_duzenle.h"

namespace velamo {

void Timg_duzenle::imgxClick() {}
void Timg_duzenle::imgxMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void Timg_duzenle::imgxMouseMove(Qt::KeyboardModifiers, int, int) {}
void Timg_duzenle::imgxMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void Timg_duzenle::Shape1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// Keys: every key of the window reaches these first.
void Timg_duzenle::FormKeyDown(int, Qt::KeyboardModifiers) {}
void Timg_duzenle::FormKeyUp(int, Qt::KeyboardModifiers) {}

void Timg_duzenle::BitBtn3Click() {} // crop
void Timg_duzenle::btnpxClick() {}   // unit menu
void Timg_duzenle::Pix1Click(QAction*) {}
void Timg_duzenle::SelectionFromShape() {}

} // namespace velamo
