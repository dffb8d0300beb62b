#include "app/teardown_log.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace velamo {

namespace {

Q_LOGGING_CATEGORY(lcTeardown, "velamo.teardown", QtWarningMsg)

// Plain objects, not function statics: the exit handler still reads them.
QElapsedTimer beginTimer;
QElapsedTimer stepTimer;
QElapsedTimer& sinceBegin() {
    return beginTimer;
}
QElapsedTimer& sinceStep() {
    return stepTimer;
}

QByteArray timing(const char* step) {
    // Qt's formatting: the C library's would follow the user's locale.
    return QString::asprintf("%s: %.1f ms (%.1f ms since the end began)", step,
                             double(sinceStep().nsecsElapsed()) / 1e6,
                             double(sinceBegin().nsecsElapsed()) / 1e6)
        .toUtf8();
}

// Read once the end has begun: the exit handler runs after the category itself is gone.
bool loggedAtExit = false;

} // namespace

void timeTheLastStep() {
    std::atexit([] {
        if (loggedAtExit && sinceStep().isValid())
            std::fprintf(stderr, "velamo.teardown: %s\n",
                         timing("objects freed after main").constData());
    });
}

void teardownBegins() {
    sinceBegin().start();
    sinceStep().start();
}

void teardownStep(const char* step) {
    // A step reached without a begun end (a start that ended early) is timed from itself.
    if (!sinceBegin().isValid())
        teardownBegins();
    loggedAtExit = lcTeardown().isDebugEnabled();
    qCDebug(lcTeardown, "%s", timing(step).constData());
    sinceStep().start();
}

} // namespace velamo
