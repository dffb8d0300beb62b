// The pen width menu, the format menu and the unit menu with their entries, tags and radio groups.
#include "editor/frm_img_duzenle.h"
#include "editor/tag.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace velamo {

namespace {

// The menu owns the new entry, so nothing here frees it. The tag is what the click handlers read
// back with tagOf to tell entries apart. Passing a radio group also makes the entry checkable, so
// ticking it unticks the others in that group; without one it stays a plain command.
QAction* addEntry(QMenu* menu, const char* name, const QString& caption, int tag,
                  QActionGroup* radioGroup = nullptr) {
    auto* entry = menu->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    setTag(entry, tag);
    if (radioGroup) {
        entry->setCheckable(true);
        radioGroup->addAction(entry);
    }
    return entry;
}

} // namespace

void Timg_duzenle::buildMenus() {
    mncizimxx = new QMenu(this);
    mncizimxx->setObjectName(QStringLiteral("mncizimxx"));
    penWidthGroup = new QActionGroup(mncizimxx);
    penWidthGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int width = 1; width <= 10; ++width) {
        const QByteArray name = "N" + QByteArray::number(width) + "Px1";
        QAction* entry = addEntry(mncizimxx, name.constData(), QStringLiteral("%1 Px").arg(width),
                                  width, penWidthGroup);
        entry->setChecked(width == 1);
    }

    mnxxp = new QMenu(this);
    mnxxp->setObjectName(QStringLiteral("mnxxp"));
    RenkleriTersevir1 =
        addEntry(mnxxp, "RenkleriTersevir1", QStringLiteral("Renkleri Ters Çevir"), 0);
    q9 = addEntry(mnxxp, "q9", QStringLiteral("Griy"), 9);
    QAction* N1 = mnxxp->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    setTag(N1, 0);
    depthGroup = new QActionGroup(mnxxp);
    depthGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    addEntry(mnxxp, "eren1", QStringLiteral("1   bit (siyah/beyaz)"), 1, depthGroup);
    addEntry(mnxxp, "eren2", QStringLiteral("4   bit (16 renk)"), 2, depthGroup);
    addEntry(mnxxp, "eren3", QStringLiteral("8   bit (256 renk)"), 3, depthGroup);
    addEntry(mnxxp, "eren4", QStringLiteral("15 bit"), 4, depthGroup);
    addEntry(mnxxp, "eren5", QStringLiteral("16 bit"), 5, depthGroup);
    addEntry(mnxxp, "eren6", QStringLiteral("24 bit"), 6, depthGroup);
    addEntry(mnxxp, "eren7", QStringLiteral("32 bit"), 7, depthGroup);
    // The hiding commands, after the specified entries; their keys are the window's (the
    // shortcut only shows them, and acts only inside the open menu).
    mnxxp->addSeparator()->setObjectName(QStringLiteral("N2"));
    auto hiding = [this](const char* name, const QString& caption, const QString& hint,
                         Qt::Key key) {
        QAction* entry = addEntry(mnxxp, name, caption, 0);
        entry->setToolTip(hint);
        entry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key));
        entry->setShortcutContext(Qt::WidgetShortcut);
        return entry;
    };
    Kapat1 = hiding("Kapat1", QStringLiteral("Kalem Rengiyle Kapat"),
                    QStringLiteral("Seçili alanı (seçim yoksa tüm resmi) kalem rengiyle kapatır"),
                    Qt::Key_K);
    Piksel1 = hiding("Piksel1", QStringLiteral("Pikselleştir"),
                     QStringLiteral("Seçili alanı (seçim yoksa tüm resmi) iri karelerle gizler"),
                     Qt::Key_P);
    mnxxp->setToolTipsVisible(true); // only entries with a hint of their own show one

    // Each unit's hint is its caption; the caption shows it after the picture's size.
    mnxyz = new QMenu(this);
    mnxyz->setObjectName(QStringLiteral("mnxyz"));
    mnxyz->setToolTipsVisible(true);
    unitGroup = new QActionGroup(mnxyz);
    unitGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    auto unit = [this](const char* name, const QString& caption, int tag) {
        QAction* entry = addEntry(mnxyz, name, caption, tag, unitGroup);
        entry->setToolTip(caption);
        return entry;
    };
    unit("Pix1", QStringLiteral("pix"), 1)->setChecked(true);
    unit("inches1", QStringLiteral("inc"), 2);
    unit("Centi1", QStringLiteral("cm"), 3);
    unit("Mm1", QStringLiteral("mm"), 4);

    // Popups are windows of their own and do not take the window's font by themselves.
    for (QMenu* menu : {mncizimxx, mnxxp, mnxyz})
        menu->setFont(font());
}

void Timg_duzenle::tickColourDepth(int entry) {
    for (QAction* other : depthGroup->actions()) {
        if (tagOf(other) == entry)
            other->setChecked(true);
    }
}

} // namespace velamo
