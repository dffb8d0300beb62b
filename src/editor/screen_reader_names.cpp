// What screen readers are told of the window: a name for every control of the tool column
// (its hint where it has one), the read-outs' labels tied to their values, the swatches
// named by their colour, and the picture and its scroll box named and described.
#include "editor/bevel_panel.h"
#include "editor/editor_canvas.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/readouts.h"
#include "editor/shape_frame.h"
#include "widgets/accessible_names.h"

namespace velamo {

void Timg_duzenle::nameForScreenReaders() {
    setAccessibleRole(this, QAccessible::Window);
    setAccessibleRole(Panel1, QAccessible::ToolBar);
    Panel1->setAccessibleName(QStringLiteral("Araçlar"));

    for (QToolButton* button : Panel1->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->text().isEmpty())
            button->setAccessibleName(button->toolTip());
    }
    // Without a hint, or with more in it than a name.
    spkalem->setAccessibleName(QStringLiteral("İşaretçi"));
    BitBtn1->setAccessibleName(QStringLiteral("Geçmiş"));
    BitBtn3->setAccessibleName(QStringLiteral("Kırp"));
    btnkopyala->setAccessibleName(QStringLiteral("Panoya kopyala"));

    readouts_->nameForScreenReaders();

    ScrollBox1->nameForScreenReaders();
}

} // namespace velamo
