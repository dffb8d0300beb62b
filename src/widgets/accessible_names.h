#pragma once
// What screen readers are told of the controls where the toolkit tells nothing or the wrong
// thing: names, the labels that name fields, roles.
#include <QAccessible>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace velamo {

// Checkable tool buttons are reported as buttons that are down or up, not as check boxes,
// lists to choose from that were given a name by that name and the entry they show, and
// widgets given a role below with it. Installed before the first control is made: the
// toolkit keeps the interface it made first.
void installAccessibleRoles();

// The role the widget is reported with. Set before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Makes the label the one that names the field (its buddy), and the field's name its text.
void tieLabel(QLabel* label, QWidget* field, const QString& name);

// Names a colour swatch by what it shows and the colour it shows now, and keeps the name
// up to date as its colour changes: "what: kırmızı r, yeşil g, mavi b".
void nameSwatch(QLabel* swatch, const QString& what);
// The words of that name for a colour.
QString colourWords(const QColor& colour);

} // namespace velamo
