#pragma once
// The application object: owns the windows that live for the whole run and catches every
// error that escapes an event handler.
#include "widgets/message_boxes.h"
#include "platform/show_main_form.h"

#include <QApplication>

#include <memory>

namespace velamo {

class Tbmp_resize;
class Timg_duzenle;

class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Show-main-window flag: whether run() makes the main window visible. On by default.
    bool showMainForm() const { return velamo::showMainForm(); }
    void setShowMainForm(bool show) { velamo::setShowMainForm(show); }

    // Creates img_duzenle (the main window; its FormCreate runs with the global already
    // set, and an error it raises is shown in the error box while the window stays), then
    // bmp_resize, hidden.
    void createForms();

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
    std::unique_ptr<Timg_duzenle> mainForm_;
    std::unique_ptr<Tbmp_resize> resizeForm_;
};

} // namespace velamo
