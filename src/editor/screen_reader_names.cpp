// What screen readers are told of the window: a name for every control of the tool column
// (its hint where it has one), the read-outs' labels tied to their values, the swatches
// named by their colour, and the picture and its scroll box named and described.
#include "editor/bevel_panel.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/shape_frame.h"
#include "widgets/accessible_names.h"

#include <QLabel>
#include <QScrollArea>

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

    nameSwatch(lblcizgi_rengi, QStringLiteral("Kalem rengi"));
    nameSwatch(xC_, QStringLiteral("İmlecin altındaki renk"));

    // The value labels keep their shown text as their name; the letter beside each names it.
    struct ReadOut {
        QLabel* caption;
        QLabel* value;
        const char* name;        // UTF-8
        const char* description; // UTF-8
    };
    const ReadOut readOuts[] = {
        {oncolorRx, oncolorR, "Kırmızı", "İmlecin altındaki rengin kırmızı değeri"},
        {oncolorGx, oncolorG, "Yeşil", "İmlecin altındaki rengin yeşil değeri"},
        {oncolorBx, oncolorB, "Mavi", "İmlecin altındaki rengin mavi değeri"},
        {lblx, xxx_, "X", "İmlecin yatay konumu"},
        {lbly, yyy_, "Y", "İmlecin dikey konumu"},
        {Label12, xxx_2, "Genişlik", "Seçimin genişliği"},
        {Label13, yyy_2, "Yükseklik", "Seçimin yüksekliği"},
    };
    for (const ReadOut& readOut : readOuts) {
        readOut.caption->setBuddy(readOut.value);
        readOut.caption->setAccessibleName(QString::fromUtf8(readOut.name));
        readOut.value->setAccessibleDescription(QString::fromUtf8(readOut.description));
    }

    ScrollBox1->setAccessibleName(QStringLiteral("Resim alanı"));
    ScrollBox1->setAccessibleDescription(
        QStringLiteral("Resmi gerçek boyutunda gösterir; büyük bir resim kaydırılır"));
    setAccessibleRole(imgx, QAccessible::Canvas);
    imgx->setAccessibleName(QStringLiteral("Resim"));
    imgx->setAccessibleDescription(
        QStringLiteral("Panodan okunan resim: seçili araçla üzerine çizilir, rengi alınır ya "
                       "da bir alanı seçilip kırpılır"));
    Shape1->setAccessibleName(QStringLiteral("Seçim çerçevesi"));
}

} // namespace velamo
