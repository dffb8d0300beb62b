#include "app/status_report.h"

#include "platform/desktop_folder.h"
#include "raster/error.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace velamo {
namespace {

QString variable(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

QString sessionLine() {
    const QString wayland = variable("WAYLAND_DISPLAY"), x11 = variable("DISPLAY");
    QString line;
    if (!wayland.isEmpty()) {
        line = QStringLiteral("Wayland (WAYLAND_DISPLAY=%1)").arg(wayland);
        if (!x11.isEmpty())
            line += QStringLiteral(", with an X display (DISPLAY=%1)").arg(x11);
    } else if (!x11.isEmpty()) {
        line = QStringLiteral("X11 (DISPLAY=%1)").arg(x11);
    } else {
        line = QStringLiteral("no display");
    }
    const QString desktop = variable("XDG_CURRENT_DESKTOP");
    if (!desktop.isEmpty())
        line += QStringLiteral(", desktop %1").arg(desktop);
    return line;
}

QString folderLine() {
    QString folder;
    try {
        // The folder the settings name, as the next automatic save would take it.
        const QString chosen = loadSettings().saveFolder;
        folder = chosen.isEmpty() ? desktopFolder() : chosenSaveFolder(chosen);
    } catch (const Error& e) {
        return QStringLiteral("none usable: %1").arg(e.message());
    }
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1 (cannot be written: %2)").arg(folder, qt_error_string(errno));
    return QStringLiteral("%1 (can be written)").arg(folder);
}

QString holdingLine(const HoldingRecord& h) {
    const QString when =
        QDateTime::fromMSecsSinceEpoch(h.when).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!h.captured)
        return QStringLiteral("  %1  skipped: %2").arg(when, h.reason);
    const QString what = QStringLiteral("  %1  captured %2, %3 x %4")
                             .arg(when, h.format)
                             .arg(h.size.width())
                             .arg(h.size.height());
    return h.file.isEmpty() ? what + QStringLiteral(", shown in the window")
                            : what + QStringLiteral(", saved as %1").arg(h.file);
}

} // namespace

QByteArray statusReport(const StatusInputs& in) {
    QStringList lines;
    lines << (in.running ? QStringLiteral("Velamo is running (process %1).").arg(in.pid)
                         : QStringLiteral("Velamo is not running."));
    lines << QStringLiteral("session: ") + sessionLine();
    lines << (in.running ? QStringLiteral("clipboard: ") + in.clipboard
                         : QStringLiteral("clipboard: not watched; a start here would use ") +
                               in.clipboard);
    lines << QStringLiteral("hotkey: ") +
                 (in.hotkey.isEmpty() ? QStringLiteral("not held (no copy runs)") : in.hotkey);
    lines << QStringLiteral("pictures are saved to: ") + folderLine();
    if (in.holdings.empty()) {
        lines << (in.running ? QStringLiteral("no clipboard holding since the start")
                             : QStringLiteral("no clipboard holdings: no copy runs"));
    } else {
        lines << QStringLiteral("last clipboard holdings, oldest first:");
        for (const HoldingRecord& h : in.holdings)
            lines << holdingLine(h);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray runningStatus() {
    StatusInputs in;
    in.running = true;
    in.pid = QCoreApplication::applicationPid();
    in.clipboard = statusFact(StatusFact::Clipboard);
    in.hotkey = statusFact(StatusFact::Hotkey);
    if (in.hotkey.isEmpty())
        in.hotkey = QStringLiteral("not asked for yet");
    in.holdings = recordedHoldings();
    return statusReport(in);
}

} // namespace velamo
