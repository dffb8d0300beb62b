#include "app/velamo_application.h"

#include "app/program.h"
#include "app/teardown_log.h"
#include "editor/frm_img_duzenle.h"
#include "widgets/design_font.h"
#include "widgets/program_icon.h"

namespace velamo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The main window's close ends the program, not the closing of whatever window happens
    // to be the last one shown (an error box in a hidden start).
    setQuitOnLastWindowClosed(false);
    // Every window, the dialogs and boxes too, shows the program's own icon.
    setWindowIcon(programIcon());
    useDesignFontThroughout();
}

Application::~Application() = default;

void Application::createForms(TemporaryFileNotes* notes) {
    program_ = std::make_unique<Program>(notes);
    runGuarded([this] { program_->start(); });
}

int Application::run() {
    // Told to end during the start (a signal while a start-up box or dialog was open): the
    // request reached only the loops running then, so this one is not started at all.
    if (!program_ || program_->isEnding())
        return 0;
    if (showMainForm())
        program_->window().show();
    const int code = exec();
    teardownStep("event loop ended");
    return code;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace velamo
