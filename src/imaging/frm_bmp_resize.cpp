#include "imaging/frm_bmp_resize.h"

namespace velamo {

Tbmp_resize* bmp_resize = nullptr;

Tbmp_resize::Tbmp_resize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("bmp_resize"));
    setWindowTitle(QStringLiteral("Boyutlandır"));
}

} // namespace velamo
