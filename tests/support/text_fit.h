#pragma once
// Whether every text of a window shows whole: each label, check box, radio button, push or
// tool button, combo box item and group box title is measured in its own font and style
// against the part of its control that shows it (clipped by every ancestor), and no such
// control may overlap another shown control beside it.
#include <QString>
#include <QStringList>

class QWidget;

namespace velamo::test {

// One line per fault ("chk2: text 290 px wide, room for 281 ..."), empty when all fit.
// The window need not be shown; hidden controls are left out.
QStringList textFitFaults(const QWidget& window);

// Fails the running test once for each fault of textFitFaults.
void expectTextsFit(const QWidget& window);

} // namespace velamo::test
