#pragma once
// Drives a modal dialog as a user does: keys go to the control that has the focus, clicks
// to the control named, once the dialog is shown and active.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace velamo::test {

// Runs steps inside the modal loop of the next dialog that opens; the steps must close it.
inline void whenDialogOpens(std::function<void(QDialog&)> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the dialog never became active";
        steps(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the steps left the dialog open";
            dialog->done(QDialog::Rejected);
        }
    });
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}
inline void type(const QString& keys) {
    QTest::keyClicks(focused(), keys);
}
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
}
inline void selectAllAndDelete() {
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
}
inline void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}
// Presses Tab (or Shift+Tab) until the control has the focus.
inline void tabTo(QWidget* control, bool backwards = false) {
    for (int i = 0; i < 12 && focused() != control; ++i)
        press(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
              backwards ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(focused(), control);
}
// The close box: the window manager asks the dialog to close.
inline void closeBox(QDialog& dialog) {
    dialog.close();
}

// A key pressed in a control of a shown dialog, and how the dialog ends: closed with the
// result (true: accepted), or, without one, still open.
struct KeyCase {
    QWidget* control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<bool> result;
};
// Runs each case in a fresh showing of the dialog that runModal shows; a dialog left open
// is closed by its close box.
inline void expectKeyCases(const std::vector<KeyCase>& cases,
                           const std::function<bool()>& runModal) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.control->objectName().toStdString() << ", key 0x" << std::hex << c.key);
        bool stayedOpen = false;
        whenDialogOpens([&](QDialog& dialog) {
            tabTo(c.control);
            press(c.key, c.modifiers);
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                closeBox(dialog);
        });
        const bool accepted = runModal();
        EXPECT_EQ(stayedOpen, !c.result.has_value());
        if (c.result) {
            EXPECT_EQ(accepted, *c.result);
        }
    }
}

} // namespace velamo::test
