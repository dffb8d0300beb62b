#pragma once
// Qt's own texts (the Save and Colour dialogs, message-box buttons, the line edit's menu)
// in Turkish like the rest of the program, whatever the desktop's language.
class QCoreApplication;
class QTranslator;

namespace velamo {

// Loads Qt's Turkish translation into the application, which owns it, and after it our
// own catalogue of the texts it lacks (the Save dialog's "Folder"). Returns Qt's, or
// nullptr when it is not installed (Qt's texts then stay English).
QTranslator* installQtTranslation(QCoreApplication& app);

} // namespace velamo
