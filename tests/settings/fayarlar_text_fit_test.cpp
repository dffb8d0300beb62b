#include "settings/frm_fayarlar.h"
#include "support/settings_controls.h"
#include "support/text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::controlsOf;

TEST(FayarlarTexts, DrawnInLiberationSans) {
    Tfayarlar dlg;
    EXPECT_EQ(QFontInfo(controlsOf(dlg).chk1->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(controlsOf(dlg).Label2->font()).family(),
              QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(QFontInfo(controlsOf(dlg).Label2->font()).bold());
}

TEST(FayarlarTexts, EveryTextShowsWholeAndNothingOverlaps) {
    Tfayarlar dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    test::expectTextsFit(dlg);
    // Disabled, chk3 still shows its whole text.
    controlsOf(dlg).chk2->setChecked(false);
    test::expectTextsFit(dlg);
    dlg.hide();
}

// A control grows to the right only, and never past the dialog's edge; the combo box moves
// right when the label before it needs the room.
TEST(FayarlarTexts, ControlsKeepTheirPlaceAndStayInsideTheDialog) {
    Tfayarlar dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const struct {
        QWidget* control;
        QRect design;
    } cases[] = {
        {controlsOf(dlg).chk1, {8, 8, 281, 17}},
        {controlsOf(dlg).chk2, {8, 72, 281, 17}},
        {controlsOf(dlg).chk3, {8, 91, 177, 17}},
        {controlsOf(dlg).Label2, {8, 120, 265, 25}},
    };
    for (const auto& c : cases) {
        const QRect g = c.control->geometry();
        const std::string name = c.control->objectName().toStdString();
        EXPECT_EQ(g.topLeft(), c.design.topLeft()) << name;
        EXPECT_EQ(g.height(), c.design.height()) << name;
        EXPECT_GE(g.width(), c.design.width()) << name;
        EXPECT_LE(g.right(), dlg.width() - 1) << name;
    }
    const QRect combo = controlsOf(dlg).ComboBox1->geometry();
    EXPECT_GE(combo.left(), 136);
    EXPECT_GT(combo.left(), controlsOf(dlg).Label1->geometry().right());
    EXPECT_EQ(combo.top(), 36);
    EXPECT_EQ(combo.size(), QSize(57, 21));
    dlg.hide();
}

} // namespace
} // namespace velamo
