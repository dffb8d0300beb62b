// The margins dialog: its design values, and every text shown whole.
#include "imaging/frm_resim_bosluklari.h"
#include "support/dialog_driver.h"
#include "support/text_fit.h"
#include "widgets/spin_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velamo::test {
namespace {

TEST(MarginsDialog, DesignValues) {
    Tresim_bosluklari dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Boşluklar"));
    EXPECT_EQ(dialog.size(), QSize(186, 172));
    const struct {
        SpinEdit* box;
        int top;
    } boxes[] = {{dialog.q1, 8}, {dialog.q2, 32}, {dialog.q3, 56}, {dialog.q4, 80}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->geometry(), QRect(85, b.top, 73, 22));
        EXPECT_EQ(b.box->text(), QStringLiteral("10"));
        EXPECT_EQ(b.box->MinValue(), 1);
        EXPECT_EQ(b.box->MaxValue(), 9999999);
    }
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Sol Boşluk"));
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Sağ Boşluk"));
    EXPECT_EQ(dialog.Label3->text(), QStringLiteral("Üst Boşluk"));
    EXPECT_EQ(dialog.Label4->text(), QStringLiteral("Alt Boşluk"));
    EXPECT_EQ(dialog.chk1->text(), QStringLiteral("Oran Zorla"));
    EXPECT_FALSE(dialog.chk1->isChecked());
    EXPECT_EQ(dialog.Button1->geometry(), QRect(23, 136, 65, 25));
    EXPECT_EQ(dialog.Button2->geometry(), QRect(98, 136, 65, 25));
    EXPECT_FALSE(dialog.Button1->autoDefault() || dialog.Button2->autoDefault());
}

TEST(MarginsDialog, EveryTextShowsWholeWithoutOverlap) {
    Tresim_bosluklari dialog;
    for (QLabel* name : {dialog.Label1, dialog.Label2, dialog.Label3, dialog.Label4}) {
        EXPECT_GE(name->width(), name->sizeHint().width());
        EXPECT_LE(name->x() + name->width(), dialog.Label5->x()) << name->text().toStdString();
    }
    for (QLabel* unit : {dialog.Label9, dialog.Label10, dialog.Label11, dialog.Label12})
        EXPECT_LE(unit->x() + unit->width(), dialog.width());
    EXPECT_GE(dialog.chk1->width(), dialog.chk1->sizeHint().width());
    EXPECT_LE(dialog.chk1->x() + dialog.chk1->width(), dialog.width());
    // Measured as shown: the spin edits place their arrow buttons when first laid out.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectTextsFit(dialog);
    dialog.hide();
}

TEST(MarginsDialog, TabOrderRunsThroughTheBoxesThenTheButtons) {
    Tresim_bosluklari dialog;
    whenDialogOpens([&](QDialog&) {
        EXPECT_EQ(focused(), dialog.q1);
        EXPECT_EQ(dialog.q1->selectedText(), QStringLiteral("10"));
        const QWidget* order[] = {dialog.q2,      dialog.q3,      dialog.q4,
                                  dialog.Button1, dialog.Button2, dialog.chk1};
        for (const QWidget* next : order) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focused(), next);
        }
        click(dialog.Button2);
    });
    EXPECT_FALSE(dialog.runModal());
}

TEST(MarginsDialog, ReturnPressesTheFocusedButtonAndEscapeCancels) {
    Tresim_bosluklari dialog;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    expectKeyCases(
        {
            {dialog.q1, Qt::Key_Return, none, std::nullopt},
            {dialog.q4, Qt::Key_Enter, Qt::KeypadModifier, std::nullopt},
            {dialog.Button1, Qt::Key_Return, none, true},
            {dialog.Button1, Qt::Key_Enter, Qt::KeypadModifier, true},
            {dialog.Button2, Qt::Key_Return, none, false},
            {dialog.q2, Qt::Key_Escape, none, false},
            {dialog.Button1, Qt::Key_Escape, none, false},
            {dialog.chk1, Qt::Key_Escape, none, false},
        },
        [&] { return dialog.runModal(); });
}

} // namespace
} // namespace velamo::test
