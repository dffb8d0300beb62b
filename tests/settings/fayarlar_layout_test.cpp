#include "settings/frm_fayarlar.h"
#include "support/settings_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::controlsOf;

// One expected control, found by its object name. The text is UTF-8, and stays empty for a control
// that has none.
struct ControlCase {
    const char* name;
    const char* className;
    QRect geometry; // an empty size: only the position is given
    const char* text;
};

TEST(FayarlarLayout, ControlsSitWhereTheyBelongWithTheirTexts) {
    const ControlCase cases[] = {
        {"chk1", "QCheckBox", {8, 8, 281, 17}, "Windows açılışında otoamtik olarak başla"},
        {"ComboBox1", "QComboBox", {136, 36, 57, 21}, "JPG"},
        {"chk2",
         "QCheckBox",
         {8, 72, 281, 17},
         "Velamo tuşuna basıldıktan sonra otomatik kayıt yap..."},
        {"chk3", "QCheckBox", {8, 91, 177, 17}, "Dosya adını belirlemek istiyorum"},
        {"Label1", "QLabel", {8, 40, 0, 0}, "Varsayılan Dosya formatı :"},
        {"Bevel1", "QFrame", {4, 112, 285, 2}, ""},
        {"Label2",
         "QLabel",
         {8, 120, 265, 25},
         "Ctrl + F12 tuşu gizli durumdaki \"Velamo\" yazılımını aktif yapmaktadır."},
    };
    Tfayarlar dlg;
    for (const auto& c : cases) {
        auto* w = dlg.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_STREQ(w->metaObject()->className(), c.className) << c.name;
        if (c.geometry.isEmpty()) {
            EXPECT_EQ(w->pos(), c.geometry.topLeft()) << c.name;
        } else {
            EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        }
        QString text;
        if (auto* b = qobject_cast<QCheckBox*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(controlsOf(dlg).chk1, dlg.findChild<QCheckBox*>("chk1"));
    EXPECT_EQ(controlsOf(dlg).ComboBox1, dlg.findChild<QComboBox*>("ComboBox1"));
}

TEST(FayarlarLayout, DialogIsAFixedCloseOnlyBoxNamedAyarlar) {
    Tfayarlar dlg;
    EXPECT_EQ(dlg.windowTitle(), "Ayarlar");
    EXPECT_EQ(dlg.objectName(), "fayarlar");
    // The specified 294 x 153, grown downward by the rows below the specified controls.
    EXPECT_EQ(dlg.size(), QSize(294, 211));
    EXPECT_EQ(dlg.minimumSize(), QSize(294, 211));
    EXPECT_EQ(dlg.maximumSize(), QSize(294, 211));
    const Qt::WindowFlags f = dlg.windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
}

TEST(FayarlarLayout, ControlsStartUncheckedWithJpgChosen) {
    Tfayarlar dlg;
    EXPECT_FALSE(controlsOf(dlg).chk1->isChecked());
    EXPECT_FALSE(controlsOf(dlg).chk2->isChecked());
    EXPECT_FALSE(controlsOf(dlg).chk3->isChecked());
    EXPECT_FALSE(controlsOf(dlg).ComboBox1->isEditable());
    ASSERT_EQ(controlsOf(dlg).ComboBox1->count(), 3);
    EXPECT_EQ(controlsOf(dlg).ComboBox1->itemText(0), "JPG");
    EXPECT_EQ(controlsOf(dlg).ComboBox1->itemText(1), "BMP");
    EXPECT_EQ(controlsOf(dlg).ComboBox1->itemText(2), "PNG");
    EXPECT_EQ(controlsOf(dlg).ComboBox1->currentIndex(), 0);
}

TEST(FayarlarLayout, FontsHintAndLabels) {
    Tfayarlar dlg;
    EXPECT_EQ(dlg.font().pixelSize(), 11);
    EXPECT_EQ(dlg.font().styleHint(), QFont::SansSerif);
    EXPECT_EQ(controlsOf(dlg).chk1->font().pixelSize(), 11);
    EXPECT_FALSE(controlsOf(dlg).chk1->font().bold());
    EXPECT_TRUE(controlsOf(dlg).Label2->font().bold());
    EXPECT_EQ(controlsOf(dlg).Label2->font().pixelSize(), 11);
    EXPECT_TRUE(controlsOf(dlg).Label2->wordWrap());
    EXPECT_EQ(controlsOf(dlg).chk2->toolTip(), "Varsayılan kayıt Konumu : Masa üstünüz");
    EXPECT_EQ(controlsOf(dlg).Bevel1->frameShape(), QFrame::HLine);
}

TEST(FayarlarLayout, TabOrderIsChk1ComboChk2Chk3AndLabelsTakeNoFocus) {
    Tfayarlar dlg;
    QList<QWidget*> order;
    QWidget* w = controlsOf(dlg).chk1;
    do {
        if (w->focusPolicy() & Qt::TabFocus && w->parentWidget() == &dlg)
            order << w;
        w = w->nextInFocusChain();
    } while (w != controlsOf(dlg).chk1);
    // The specified four, then the rows below them.
    EXPECT_EQ(order, (QList<QWidget*>{
                         controlsOf(dlg).chk1, controlsOf(dlg).ComboBox1, controlsOf(dlg).chk2,
                         controlsOf(dlg).chk3, dlg.findChild<QWidget*>("edtKlasor"),
                         dlg.findChild<QWidget*>("btnKlasor"), dlg.findChild<QWidget*>("chk4")}));
    for (QWidget* quiet : {static_cast<QWidget*>(controlsOf(dlg).Label1),
                           static_cast<QWidget*>(controlsOf(dlg).Bevel1),
                           static_cast<QWidget*>(controlsOf(dlg).Label2)})
        EXPECT_EQ(quiet->focusPolicy(), Qt::NoFocus) << quiet->objectName().toStdString();
}

TEST(FayarlarLayout, SaveFolderRowSitsBelowTheSpecifiedControlsWithHintsAndNames) {
    Tfayarlar dlg;
    auto* label = dlg.findChild<QLabel*>("Label3");
    auto* edit = dlg.findChild<QLineEdit*>("edtKlasor");
    auto* button = dlg.findChild<QToolButton*>("btnKlasor");
    ASSERT_TRUE(label && edit && button);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(button)}) {
        EXPECT_GE(w->y(), 153 - 2) << w->objectName().toStdString(); // below Label2's end
        EXPECT_LE(w->geometry().bottom(), 183 - 1) << w->objectName().toStdString();
    }
    EXPECT_EQ(label->text(), QStringLiteral("Kayıt klasörü :"));
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Masa üstünüz"));
    EXPECT_EQ(button->text(), QStringLiteral("…"));
    EXPECT_FALSE(edit->toolTip().isEmpty());
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Kayıt klasörü"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Kayıt klasörünü seç"));
    EXPECT_LT(edit->geometry().right(), button->x());
}

TEST(FayarlarLayout, ClipboardRowSitsLastBelowTheSpecifiedControlsWithHintAndName) {
    Tfayarlar dlg;
    auto* box = dlg.findChild<QCheckBox*>("chk4");
    ASSERT_TRUE(box);
    EXPECT_GE(box->y(), 183); // below the save folder's row
    EXPECT_LE(box->geometry().bottom(), dlg.height() - 1);
    EXPECT_EQ(box->text(), QStringLiteral("Panoda hep düzenlenen resim olsun"));
    EXPECT_FALSE(box->toolTip().isEmpty());
    EXPECT_EQ(box->accessibleName(), box->text());
    EXPECT_FALSE(box->isChecked());
}

// Centred by its outer frame, which is known from the first showing on.
TEST(FayarlarLayout, ShowsCentredOnTheScreen) {
    Tfayarlar dlg;
    dlg.show();
    dlg.hide();
    dlg.show();
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Two pixels in all allow for a rounding of one in each direction when halving odd sizes.
    const QPoint delta = dlg.frameGeometry().center() - centre;
    EXPECT_LE(delta.manhattanLength(), 2) << delta.x() << "," << delta.y();
    dlg.hide();
}

// The rule of chk3: enabled exactly while chk2 is checked, unchecked whenever chk2 is not.
TEST(FayarlarRule, Chk3FollowsChk2OnShowAndOnEveryChange) {
    Tfayarlar dlg;
    controlsOf(dlg).chk3->setChecked(true); // left on by code while chk2 is off
    dlg.show();
    EXPECT_FALSE(controlsOf(dlg).chk3->isEnabled());
    EXPECT_FALSE(controlsOf(dlg).chk3->isChecked());

    controlsOf(dlg).chk2->setChecked(true); // by code
    EXPECT_TRUE(controlsOf(dlg).chk3->isEnabled());
    EXPECT_FALSE(controlsOf(dlg).chk3->isChecked());
    controlsOf(dlg).chk3->setChecked(true);

    controlsOf(dlg).chk2->click(); // as the user would: off
    EXPECT_FALSE(controlsOf(dlg).chk2->isChecked());
    EXPECT_FALSE(controlsOf(dlg).chk3->isEnabled());
    EXPECT_FALSE(controlsOf(dlg).chk3->isChecked());

    controlsOf(dlg).chk2->click(); // on again: enabled, still unchecked
    EXPECT_TRUE(controlsOf(dlg).chk3->isEnabled());
    EXPECT_FALSE(controlsOf(dlg).chk3->isChecked());
    dlg.hide();
}

TEST(FayarlarRule, ShowWithChk2OnKeepsChk3) {
    Tfayarlar dlg;
    controlsOf(dlg).chk2->setChecked(true);
    controlsOf(dlg).chk3->setChecked(true);
    dlg.show();
    EXPECT_TRUE(controlsOf(dlg).chk3->isEnabled());
    EXPECT_TRUE(controlsOf(dlg).chk3->isChecked());
    dlg.hide();
}

} // namespace
} // namespace velamo
