#include "app/entry.h"

#include "app/hint_timings.h"
#include "app/qt_translation.h"
#include "app/velamo_application.h"
#include "platform/message_boxes.h"
#include "platform/single_instance.h"

#include <cstring>

namespace velamo {

bool isHiddenStart(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], "-hd") == 0;
}

int runVelamo(int argc, char** argv) {
    // 1-2. Claimed before the toolkit starts, so a second copy never reaches the display.
    // The claim is held until the process ends.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::AnotherRuns)
        return 0;

    // Read before the toolkit takes its own options out of the arguments.
    const bool hidden = isHiddenStart(argc, argv);

    Application app(argc, argv); // 3
    if (hidden)                  // 4
        app.setShowMainForm(false);
    installHintTimings(app);                             // 5
    installQtTranslation(app);
    QApplication::setApplicationName(kApplicationTitle); // 6
    app.createForms();                                   // 7-8
    return app.run();                                    // 9-10
}

} // namespace velamo
