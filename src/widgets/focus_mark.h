#pragma once
// A dotted frame in the palette's text colour inside a control that has the keyboard focus.
// The style's own mark on a flat tool button is faint on a light palette and all but gone on
// a dark one.
class QWidget;

namespace velamo {

void showFocusMark(QWidget* control);

} // namespace velamo
