#pragma once
// The application object: owns the windows that live for the whole run and catches every
// error that escapes an event handler.
#include "platform/show_main_form.h"
#include "widgets/message_boxes.h"

#include <QApplication>

#include <memory>

namespace velamo {

class Program;
class TemporaryFileNotes;

class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Show-main-window flag: whether run() makes the main window visible. On by default.
    bool showMainForm() const { return velamo::showMainForm(); }
    void setShowMainForm(bool show) { velamo::setShowMainForm(show); }

    // Creates the program's windows and runs its start; an error the start raises is
    // shown in the error box while the windows stay. notes, when given, are told of every
    // temporary file written, and outlive the application.
    void createForms(TemporaryFileNotes* notes = nullptr);
    // None before createForms.
    Program* program() { return program_.get(); }

    // The message loop: shows the main window when the flag is on, then runs until the
    // program is told to end.
    int run();

    // Delivers every event; an exception escaping the receiver's handler is shown in the
    // error box and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // What notify does around the toolkit's own delivery, for any delivery.
    template <class Deliver> static bool deliverGuarded(Deliver&& deliver) noexcept {
        try {
            return deliver();
        } catch (...) {
            showCurrentException();
            return false;
        }
    }

  private:
    std::unique_ptr<Program> program_;
};

} // namespace velamo
