#pragma once
// The two message boxes of the program: the error box that every unhandled error of a
// handler ends in, and the program's own warning box.
#include <QString>

class QWidget;

namespace velamo {

// The application title: the error box's caption and the application's name.
inline const QString kApplicationTitle = QStringLiteral("Velamo");

// The error box's text: the message, plus a full stop when its last character's code comes
// after '.' (a letter or digit does; ')' or '!' does not). Empty stays empty.
QString errorBoxText(const QString& message);

// Modal error box: critical icon, one OK button, caption kApplicationTitle, text by
// errorBoxText. Returns when the user closes it.
void showErrorBox(const QString& message);

// The error box for an error that can come again and again while its box is open (failed
// automatic saves): while one such box is open, a new one is not stacked on it; the open
// box shows the last message and how many came.
void showRepeatedErrorBox(const QString& message);
// That box's text after count messages, the last being message.
QString repeatedErrorText(const QString& message, int count);

// Shows the error box for the exception now being handled; call it only inside a catch
// block. Never throws: a failure to show the box is dropped.
void showCurrentException() noexcept;

// Modal warning box: warning icon, caption "Warning", one "OK" button, centred on the
// screen (the parent's, when one is given).
void showWarningBox(const QString& text, QWidget* parent = nullptr);
// The same box in Turkish: caption "Uyarı", one "Tamam" button.
void showTurkishWarningBox(const QString& text, QWidget* parent = nullptr);

// Runs one event handler; an exception escaping it is shown in the error box and goes no
// further, so it never unwinds through the toolkit's own frames (built without exception
// support). The application's event dispatch catches whatever escapes elsewhere.
template <class Handler> void runGuarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        showCurrentException();
    }
}

} // namespace velamo
