#include "app/entry.h"

#include "app/hint_timings.h"
#include "app/qt_translation.h"
#include "app/velamo_application.h"
#include "editor/frm_img_duzenle.h"
#include "platform/desktop_folder.h"
#include "widgets/message_boxes.h"
#include "raster/output_sink.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <cstring>

namespace velamo {

bool isHiddenStart(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], "-hd") == 0;
}

int runVelamo(int argc, char** argv) {
    // Claimed before the toolkit starts, so a second copy never reaches the display.
    // The claim is held until the process ends.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::AnotherRuns)
        return 0;

    // Read before the toolkit takes its own options out of the arguments.
    const bool hidden = isHiddenStart(argc, argv);

    Application app(argc, argv);
    if (hidden)
        app.setShowMainForm(false);
    installHintTimings(app);
    installQtTranslation(app);
    QApplication::setApplicationName(kApplicationTitle);

    // A logout or Ctrl+C ends the program the way the exit button does, from the event
    // loop, so that a file being written is finished or removed, never left half done.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &app, [] {
        if (img_duzenle)
            img_duzenle->SpeedButton4Click();
        else
            QCoreApplication::exit(0);
    });
    // What a process killed while writing left on the desktop.
    try {
        removeLeftoverTemporaryFiles(desktopFolder());
    } catch (const Error&) {
        // No desktop to clean: the first save reports that.
    }

    app.createForms();
    // The claim goes as soon as the program ends, not when its teardown is done: Exit and
    // an immediate new start must never meet.
    if (img_duzenle)
        QObject::connect(img_duzenle, &Timg_duzenle::ending, &app,
                         [&instance] { instance.release(); });
    return app.run();
}

} // namespace velamo
