#pragma once
// The frame of the program's dialogs: a title bar with a close box only.
#include <Qt>

class QDialog;

namespace velamo {

// Asks for a title and a close box, no minimise or maximise box, keeping the dialog's
// window type. Some window managers (openbox) still offer minimising, and minimising a
// dialog there takes its main window along and leaves nothing on screen: a minimised
// dialog is put back at once.
void giveCloseBoxOnly(QDialog& dialog, Qt::WindowType type);

} // namespace velamo
