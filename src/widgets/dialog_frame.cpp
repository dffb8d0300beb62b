/*
 * Replaces a dialog's window flags and installs an event filter that restores the dialog after it
 * is minimised; the dialog owns the filter.
 */
#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace velamo {

namespace {

class UndoMinimise : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            // The cast is unchecked, so this filter may be installed on widgets only.
            auto* dialog = static_cast<QWidget*>(watched);
            if (dialog->isMinimized())
                // After the window manager has finished minimising, or it undoes the undo.
                QTimer::singleShot(0, dialog, [dialog] {
                    // The state may have changed before the timer fired. Clearing the one bit
                    // keeps others, such as maximised. With the dialog as context, its destruction
                    // cancels the call.
                    if (dialog->isMinimized())
                        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                });
        }
        // The event still reaches the dialog.
        return false;
    }
};

} // namespace

void giveCloseBoxOnly(QDialog& dialog, Qt::WindowType type) {
    dialog.setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.installEventFilter(new UndoMinimise(&dialog));
}

} // namespace velamo
