#include "editor/shape_frame.h"
#include "editor/tag.h"
#include "editor_window_fixture.h"
#include "widgets/design_font.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

namespace velamo::test {
namespace {

using MenusTest = EditorWindowTest;

// Keeps menu order, so a comparison with a one-entry list shows both that the entry is ticked and
// that no other is.
std::vector<QAction*> ticked(const QMenu* menu) {
    std::vector<QAction*> result;
    for (QAction* a : menu->actions())
        if (a->isChecked())
            result.push_back(a);
    return result;
}

TEST_F(MenusTest, PenWidthMenuHasTenRadioEntriesWithTheirTags) {
    const QList<QAction*> entries = ui->mncizimxx->actions();
    ASSERT_EQ(entries.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QAction* entry = entries[i];
        const int width = i + 1;
        SCOPED_TRACE(width);
        EXPECT_EQ(entry->objectName(), QStringLiteral("N%1Px1").arg(width));
        EXPECT_EQ(entry->text(), QStringLiteral("%1 Px").arg(width));
        EXPECT_EQ(tagOf(entry), width);
        EXPECT_EQ(entry->actionGroup(), ui->penWidthGroup);
        EXPECT_EQ(entry->isChecked(), width == 1);
    }
    EXPECT_EQ(ui->penWidthGroup->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
}

TEST_F(MenusTest, PopupMenusUseTheWindowsDesignFont) {
    for (QMenu* menu : {ui->mncizimxx, ui->mnxxp, ui->mnxyz}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_EQ(menu->font().family(), designFont(11).family());
        EXPECT_EQ(menu->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(menu->font()).family(), QFontInfo(window->font()).family());
    }
}

TEST_F(MenusTest, ChoosingSevenPixelsSetsTheWidthTicksOnlyItAndKeepsThePenTool) {
    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    ui->N7Px1->trigger();
    EXPECT_EQ(window->penWidth(), 7);
    EXPECT_EQ(tagOf(ui->spxpwww), 7);
    EXPECT_EQ(ticked(ui->mncizimxx), std::vector<QAction*>{ui->N7Px1});
    EXPECT_TRUE(ui->BitBtn4->isChecked());

    // Choosing the ticked entry again keeps it.
    ui->N7Px1->trigger();
    EXPECT_EQ(window->penWidth(), 7);
    EXPECT_EQ(ticked(ui->mncizimxx), std::vector<QAction*>{ui->N7Px1});
}

TEST_F(MenusTest, PenWidthButtonPopsTheMenuAtItsBottomLeftAndKeepsTheTool) {
    window->show();
    QTest::mouseClick(ui->BitBtn4, Qt::LeftButton);
    ui->Shape1->setShapeBounds(1, 1, 10, 10);
    ui->xxx_2->setText(QStringLiteral("10"));

    QTest::mouseClick(ui->spxpwww, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPoint shownAt = popup->pos();
    popup->close();
    EXPECT_EQ(popup, ui->mncizimxx);
    EXPECT_EQ(shownAt, ui->spxpwww->mapToGlobal(QPoint(0, ui->spxpwww->height())));
    EXPECT_TRUE(ui->BitBtn4->isChecked());
    EXPECT_TRUE(ui->xxx_2->text().isEmpty());
}

TEST_F(MenusTest, ColourDialogOpensOnThePenColourAndOnlyConfirmChangesIt) {
    const struct {
        const char* name;
        bool confirm;
        QColor after;
    } cases[] = {{"confirmed", true, QColor(200, 100, 50)},
                 {"cancelled", false, QColor(10, 20, 30)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setPenColour(rgb(10, 20, 30));
        QColor openedOn;
        whenModalOpens(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QColorDialog*>(w);
                if (!dialog) {
                    ADD_FAILURE() << "no colour dialog";
                    if (w)
                        w->close();
                    return;
                }
                openedOn = dialog->currentColor();
                dialog->setCurrentColor(QColor(200, 100, 50));
                if (c.confirm)
                    dialog->accept();
                else
                    dialog->reject();
            },
            [&] { QTest::mouseClick(ui->SpeedButton1, Qt::LeftButton); });
        EXPECT_EQ(openedOn, QColor(10, 20, 30));
        EXPECT_EQ(window->penColour(), rgb(c.after.red(), c.after.green(), c.after.blue()));
        EXPECT_EQ(ui->lblcizgi_rengi->palette().color(QPalette::Window), c.after);
        if (c.confirm) {
            EXPECT_TRUE(ui->spkalem->isChecked());
        }
    }
}

struct FormatEntry {
    QAction* EditorControls::*entry;
    const char* name;
    const char* caption; // UTF-8
    int tag;
    bool radio;
};

TEST_F(MenusTest, FormatMenuEntriesInOrderWithCaptionsTagsAndGroups) {
    using T = EditorControls;
    const FormatEntry rows[] = {
        {&T::RenkleriTersevir1, "RenkleriTersevir1", "Renkleri Ters Çevir", 0, false},
        {&T::q9, "q9", "Griy", 9, false},
        {&T::N1, "N1", "", 0, false},
        {&T::eren1, "eren1", "1   bit (siyah/beyaz)", 1, true},
        {&T::eren2, "eren2", "4   bit (16 renk)", 2, true},
        {&T::eren3, "eren3", "8   bit (256 renk)", 3, true},
        {&T::eren4, "eren4", "15 bit", 4, true},
        {&T::eren5, "eren5", "16 bit", 5, true},
        {&T::eren6, "eren6", "24 bit", 6, true},
        {&T::eren7, "eren7", "32 bit", 7, true},
    };
    // The specified entries first; the hiding commands follow them (checked below).
    const QList<QAction*> entries = ui->mnxxp->actions().mid(0, int(std::size(rows)));
    ASSERT_EQ(entries.size(), int(std::size(rows)));
    for (int i = 0; i < entries.size(); ++i) {
        const FormatEntry& row = rows[i];
        SCOPED_TRACE(row.name);
        QAction* entry = entries[i];
        EXPECT_EQ(entry, (*ui).*row.entry);
        EXPECT_EQ(entry->objectName(), QLatin1String(row.name));
        EXPECT_EQ(entry->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(tagOf(entry), row.tag);
        EXPECT_EQ(entry->isCheckable(), row.radio);
        EXPECT_EQ(entry->actionGroup(), row.radio ? ui->depthGroup : nullptr);
        EXPECT_FALSE(entry->isChecked());
        EXPECT_EQ(entry->isSeparator(), i == 2);
    }
}

TEST_F(MenusTest, HidingEntriesFollowTheSpecifiedOnesWithHintsAndKeys) {
    const QList<QAction*> all = ui->mnxxp->actions();
    ASSERT_EQ(all.size(), 13);
    EXPECT_TRUE(all[10]->isSeparator());
    const struct {
        const char* name;
        const char* caption;
        QKeySequence key;
    } rows[] = {{"Kapat1", "Kalem Rengiyle Kapat", QKeySequence(QStringLiteral("Ctrl+Shift+K"))},
                {"Piksel1", "Pikselleştir", QKeySequence(QStringLiteral("Ctrl+Shift+P"))}};
    for (int i = 0; i < 2; ++i) {
        QAction* entry = all[11 + i];
        EXPECT_EQ(entry->objectName(), QLatin1String(rows[i].name));
        EXPECT_EQ(entry->text(), QString::fromUtf8(rows[i].caption));
        EXPECT_EQ(entry->shortcut(), rows[i].key);
        EXPECT_FALSE(entry->toolTip().isEmpty());
        EXPECT_NE(entry->toolTip(), entry->text());
        EXPECT_FALSE(entry->isCheckable());
    }
}

TEST_F(MenusTest, TickingADepthEntryUnticksTheOthers) {
    ui->eren3->trigger();
    EXPECT_EQ(ticked(ui->mnxxp), std::vector<QAction*>{ui->eren3});
    ui->eren6->trigger();
    EXPECT_EQ(ticked(ui->mnxxp), std::vector<QAction*>{ui->eren6});
}

TEST_F(MenusTest, FormatButtonPopsTheMenuAtItsBottomLeft) {
    window->show();
    QTest::mouseClick(ui->BitBtn2, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPoint shownAt = popup->pos();
    popup->close();
    EXPECT_EQ(popup, ui->mnxxp);
    EXPECT_EQ(shownAt, ui->BitBtn2->mapToGlobal(QPoint(0, ui->BitBtn2->height())));
}

} // namespace
} // namespace velamo::test
