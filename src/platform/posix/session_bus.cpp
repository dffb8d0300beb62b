#include "platform/session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace velamo {

void useOnlyARunningSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The D-Bus library's next place, before it starts one: the user's bus in the runtime
    // folder, a socket of the user's.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat socket {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &socket) == 0 &&
        S_ISSOCK(socket.st_mode) && socket.st_uid == ::getuid())
        return;
    // An address of no transport: a connection fails at once, and nothing is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace velamo
