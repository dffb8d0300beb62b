#include "app/velamo_application.h"

#include "editor/frm_img_duzenle.h"
#include "imaging/frm_bmp_resize.h"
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

Application::~Application() {
    resizeForm_.reset();
    bmp_resize = nullptr;
    mainForm_.reset();
    img_duzenle = nullptr;
}

void Application::createForms() {
    mainForm_ = std::make_unique<Timg_duzenle>();
    img_duzenle = mainForm_.get();
    runGuarded([this] { mainForm_->FormCreate(); });

    resizeForm_ = std::make_unique<Tbmp_resize>(nullptr);
    bmp_resize = resizeForm_.get();
}

int Application::run() {
    // Told to end during the start (a signal while a start-up box or dialog was open): the
    // request reached only the loops running then, so this one is not started at all.
    if (mainForm_ && mainForm_->ending())
        return 0;
    if (showMainForm() && mainForm_)
        mainForm_->show();
    return exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace velamo
