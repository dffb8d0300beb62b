#include "app/entry.h"

#include "app/hint_timings.h"
#include "app/qt_translation.h"
#include "app/velamo_application.h"
#include "editor/frm_img_duzenle.h"
#include "platform/app_id.h"
#include "platform/desktop_folder.h"
#include "widgets/message_boxes.h"
#include "raster/output_sink.h"
#include "platform/posix/show_request.h"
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
    if (instance.claim() == SingleInstance::Claim::AnotherRuns) {
        // `velamo --show` has the running copy come up; any other second start just ends.
        if (isShowRequest(argc, argv))
            sendShowRequest(instance.folder(), qgetenv("XDG_ACTIVATION_TOKEN"));
        return 0;
    }

    // Read before the toolkit takes its own options out of the arguments.
    const bool hidden = isHiddenStart(argc, argv);

    Application app(argc, argv);
    if (hidden)
        app.setShowMainForm(false);
    installHintTimings(app);
    installQtTranslation(app);
    QApplication::setApplicationName(kApplicationTitle);
    // Wayland compositors and the portal know the program by its desktop file's name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));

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

    // `velamo --show` started later does what Ctrl+F12 does.
    ShowRequests showRequests(instance.folder());
    QObject::connect(&showRequests, &ShowRequests::showRequested, &app,
                     [](const QByteArray& token) {
                         // Qt's Wayland shell hands the caller's token to the compositor
                         // when the window asks to be activated, so that it comes to front.
                         if (!token.isEmpty())
                             qputenv("XDG_ACTIVATION_TOKEN", token);
                         if (img_duzenle)
                             img_duzenle->hotkeyPressed();
                     });
    return app.run();
}

} // namespace velamo
