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

std::vector<QAction*> ticked(const QMenu* menu) {
    std::vector<QAction*> result;
    for (QAction* a : menu->actions())
        if (a->isChecked())
            result.push_back(a);
    return result;
}

TEST_F(MenusTest, PenWidthMenuHasTenRadioEntriesWithTheirTags) {
    const QList<QAction*> entries = window->mncizimxx->actions();
    ASSERT_EQ(entries.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QAction* entry = entries[i];
        const int width = i + 1;
        SCOPED_TRACE(width);
        EXPECT_EQ(entry->objectName(), QStringLiteral("N%1Px1").arg(width));
        EXPECT_EQ(entry->text(), QStringLiteral("%1 Px").arg(width));
        EXPECT_EQ(tagOf(entry), width);
        EXPECT_EQ(entry->actionGroup(), window->penWidthGroup);
        EXPECT_EQ(entry->isChecked(), width == 1);
    }
    EXPECT_EQ(window->penWidthGroup->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
}

TEST_F(MenusTest, PopupMenusUseTheWindowsDesignFont) {
    for (QMenu* menu : {window->mncizimxx, window->mnxxp, window->mnxyz}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_EQ(menu->font().family(), designFont(11).family());
        EXPECT_EQ(menu->font().pixelSize(), 11);
        EXPECT_EQ(QFontInfo(menu->font()).family(), QFontInfo(window->font()).family());
    }
}

TEST_F(MenusTest, ChoosingSevenPixelsSetsTheWidthTicksOnlyItAndKeepsThePenTool) {
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    window->N7Px1->trigger();
    EXPECT_EQ(window->penWidth(), 7);
    EXPECT_EQ(tagOf(window->spxpwww), 7);
    EXPECT_EQ(ticked(window->mncizimxx), std::vector<QAction*>{window->N7Px1});
    EXPECT_TRUE(window->BitBtn4->isChecked());

    // Choosing the ticked entry again keeps it.
    window->N7Px1->trigger();
    EXPECT_EQ(window->penWidth(), 7);
    EXPECT_EQ(ticked(window->mncizimxx), std::vector<QAction*>{window->N7Px1});
}

TEST_F(MenusTest, PenWidthButtonPopsTheMenuAtItsBottomLeftAndKeepsTheTool) {
    window->show();
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    window->Shape1->setShapeBounds(1, 1, 10, 10);
    window->xxx_2->setText(QStringLiteral("10"));

    QTest::mouseClick(window->spxpwww, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPoint shownAt = popup->pos();
    popup->close();
    EXPECT_EQ(popup, window->mncizimxx);
    EXPECT_EQ(shownAt, window->spxpwww->mapToGlobal(QPoint(0, window->spxpwww->height())));
    EXPECT_TRUE(window->BitBtn4->isChecked());
    EXPECT_TRUE(window->xxx_2->text().isEmpty());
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
            [&] { QTest::mouseClick(window->SpeedButton1, Qt::LeftButton); });
        EXPECT_EQ(openedOn, QColor(10, 20, 30));
        EXPECT_EQ(window->penColour(), rgb(c.after.red(), c.after.green(), c.after.blue()));
        EXPECT_EQ(window->lblcizgi_rengi->palette().color(QPalette::Window), c.after);
        if (c.confirm) {
            EXPECT_TRUE(window->spkalem->isChecked());
        }
    }
}

struct FormatEntry {
    QAction* Timg_duzenle::*entry;
    const char* name;
    const char* caption; // UTF-8
    int tag;
    bool radio;
};

TEST_F(MenusTest, FormatMenuEntriesInOrderWithCaptionsTagsAndGroups) {
    using T = Timg_duzenle;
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
    const QList<QAction*> entries = window->mnxxp->actions();
    ASSERT_EQ(entries.size(), int(std::size(rows)));
    for (int i = 0; i < entries.size(); ++i) {
        const FormatEntry& row = rows[i];
        SCOPED_TRACE(row.name);
        QAction* entry = entries[i];
        EXPECT_EQ(entry, window->*row.entry);
        EXPECT_EQ(entry->objectName(), QLatin1String(row.name));
        EXPECT_EQ(entry->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(tagOf(entry), row.tag);
        EXPECT_EQ(entry->isCheckable(), row.radio);
        EXPECT_EQ(entry->actionGroup(), row.radio ? window->depthGroup : nullptr);
        EXPECT_FALSE(entry->isChecked());
        EXPECT_EQ(entry->isSeparator(), i == 2);
    }
}

TEST_F(MenusTest, TickingADepthEntryUnticksTheOthers) {
    window->eren1Click(window->eren3);
    EXPECT_EQ(ticked(window->mnxxp), std::vector<QAction*>{window->eren3});
    window->eren1Click(window->eren6);
    EXPECT_EQ(ticked(window->mnxxp), std::vector<QAction*>{window->eren6});
}

TEST_F(MenusTest, FormatButtonPopsTheMenuAtItsBottomLeft) {
    window->show();
    QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    const QPoint shownAt = popup->pos();
    popup->close();
    EXPECT_EQ(popup, window->mnxxp);
    EXPECT_EQ(shownAt, window->BitBtn2->mapToGlobal(QPoint(0, window->BitBtn2->height())));
}

} // namespace
} // namespace velamo::test
