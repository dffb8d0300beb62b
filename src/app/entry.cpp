#include "app/entry.h"

#include "app/hint_timings.h"
#include "app/program.h"
#include "app/qt_translation.h"
#include "app/status_report.h"
#include "app/teardown_log.h"
#include "app/velamo_application.h"
#include "platform/app_id.h"
#include "platform/desktop_folder.h"
#include "platform/platform_services.h"
#include "platform/session_bus.h"
#include "platform/show_request.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/write_notes.h"
#include "raster/output_sink.h"
#include "widgets/message_boxes.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace velamo {

bool isHiddenStart(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], "-hd") == 0;
}

namespace {

// How long a start waits for a copy that is ending to give up its claim: it may be
// finishing the file of the largest picture.
constexpr auto kEndingCopyWait = std::chrono::seconds(10);

// The claim, or AnotherRuns once the running copy has been dealt with: `velamo --show` has
// it come up, any other second start just ends. A copy that no longer listens is ending
// (it stops listening before it gives up the claim, and may still be finishing a file):
// the start waits for the claim and runs in its place instead of ending unseen.
SingleInstance::Claim claimOrMeetRunningCopy(SingleInstance& instance, bool show) {
    const auto deadline = std::chrono::steady_clock::now() + kEndingCopyWait;
    for (;;) {
        const SingleInstance::Claim claim = instance.claim();
        if (claim != SingleInstance::Claim::AnotherRuns)
            return claim;
        const std::string folder = instance.folder();
        if (show ? sendShowRequest(folder, qgetenv("XDG_ACTIVATION_TOKEN"))
                 : showRequestsHeard(folder))
            return claim;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fputs("velamo: another copy holds the single-instance lock but does not "
                       "answer; ending\n",
                       stderr);
            return claim;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// `velamo --status`: the running copy's own account, or this command's when none runs.
int printStatus(int argc, char** argv) {
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::AnotherRuns) {
        const std::optional<QByteArray> status = askStatus(instance.folder());
        if (!status) {
            std::fputs("velamo: another copy holds the single-instance lock but does not "
                       "answer\n",
                       stderr);
            return 1;
        }
        std::fwrite(status->constData(), 1, std::size_t(status->size()), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    StatusInputs inputs;
    inputs.clipboard = clipboardChoiceHere();
    const QByteArray status = statusReport(inputs);
    std::fwrite(status.constData(), 1, std::size_t(status.size()), stdout);
    return 0;
}

} // namespace

int runVelamo(int argc, char** argv) {
    if (isStatusRequest(argc, argv))
        return printStatus(argc, argv);
    timeTheLastStep();
    // Claimed before the toolkit starts, so a second copy never reaches the display.
    // The claim is held until the process ends.
    SingleInstance instance;
    const SingleInstance::Claim claim = claimOrMeetRunningCopy(instance, isShowRequest(argc, argv));
    if (claim == SingleInstance::Claim::AnotherRuns)
        return 0;
    if (claim == SingleInstance::Claim::NotAvailable)
        std::fputs("velamo: no private folder can hold the single-instance lock; running "
                   "without it, so another copy may run at the same time\n",
                   stderr);

    // Read before the toolkit takes its own options out of the arguments.
    const bool hidden = isHiddenStart(argc, argv);

    // The notes of writes under way outlive the windows: the main window's capture worker
    // may still be finishing a file while they go.
    std::unique_ptr<WriteNotes> notes;
    struct ToolkitEnded {
        ~ToolkitEnded() { teardownStep("toolkit ended"); }
    } toolkitEnded;

    useOnlyARunningSessionBus();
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
    QObject::connect(&termination, &TerminationSignals::requested, &app, [&app] {
        if (Program* program = app.program())
            program->exit();
        else
            QCoreApplication::exit(0);
    });
    // What a process killed while writing left on the desktop, and anywhere else its notes
    // say. Only the holder of the lock may clean: no other copy is writing then.
    if (claim == SingleInstance::Claim::First) {
        notes = std::make_unique<WriteNotes>(QFile::decodeName(instance.folder().c_str()));
        notes->removeLeftovers();
    }
    try {
        removeLeftoverTemporaryFiles(desktopFolder());
    } catch (const Error&) {
        // No desktop to clean: the first save reports that.
    }

    app.createForms(notes.get());

    // `velamo --show` started later does what Ctrl+F12 does.
    ShowRequests showRequests(instance.folder());
    showRequests.setStatusSource(runningStatus);
    QObject::connect(&showRequests, &ShowRequests::showRequested, &app,
                     [&app](const QByteArray& token) {
                         // Qt's Wayland shell hands the caller's token to the compositor
                         // when the window asks to be activated, so that it comes to front.
                         if (!token.isEmpty())
                             qputenv("XDG_ACTIVATION_TOKEN", token);
                         app.program()->hotkeyPressed();
                     });
    // Ending, the program stops listening at once but keeps the claim until its teardown
    // is done: a capture's file may still be under way, and a new start would clean its
    // temporary file away. A start meanwhile sees a copy that no longer listens and waits
    // for the claim.
    QObject::connect(app.program(), &Program::ending, &app, [&showRequests] {
        showRequests.stop();
        teardownStep("show requests closed");
    });
    return app.run();
}

} // namespace velamo
