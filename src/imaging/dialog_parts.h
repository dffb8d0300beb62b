#pragma once
// Building blocks of the two picture dialogs: small fixed-size tool windows laid out at
// their design places, with buttons that are neither default nor cancel buttons (Return
// presses the button that has the focus; Esc cancels, as the close box does).
#include <QRect>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace velamo {

class SpinEdit;

// The dialog's frame, font and fixed client size.
void setUpDialog(QDialog& dialog, const char* name, const QString& caption, int clientWidth,
                 int clientHeight);
// Places the shown dialog's frame at the centre of the screen.
void centreOnScreen(QDialog& dialog);

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top);
// A spin edit for 1..9999999 holding value.
SpinEdit* addSpinEdit(QWidget* parent, const char* name, QRect geometry, int value);
// A button that closes the dialog as accepted (ok) or rejected; Return or Enter presses it
// while it has the focus.
QPushButton* addButton(QDialog& dialog, const char* name, const QString& text, QRect geometry,
                       bool ok);
// Grows a control to the right until its text shows whole.
void fitWidth(QWidget* control);

} // namespace velamo
