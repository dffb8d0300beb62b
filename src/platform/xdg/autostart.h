#pragma once
// Autostart through an XDG autostart entry, autostart/org.velamo.Velamo.desktop. The
// machine-wide folder (first of $XDG_CONFIG_DIRS) is used when it can be written; otherwise
// the user's own ($XDG_CONFIG_HOME), so that the entry read is the one written.
#include "platform/autostart.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velamo {

// $XDG_CONFIG_HOME when set to an absolute path, otherwise ~/.config.
QString xdgConfigHome();
// The first absolute folder of $XDG_CONFIG_DIRS, otherwise /etc/xdg.
QString xdgFirstConfigDir();

// An Exec value: each argument in double quotes with `"`, backquote, `$` and `\` escaped
// where needed (the program always), and `%` doubled.
QString desktopExecLine(const QString& program, const QStringList& arguments);
// Splits an Exec value back into its arguments; nothing when its quoting is broken.
std::optional<QStringList> splitDesktopExec(const QString& exec);

// The entry's Exec value when `bytes` hold a usable entry: UTF-8, a [Desktop Entry] group
// first, Type=Application, non-empty Exec, not Hidden or disabled. Empty otherwise.
QString desktopEntryCommand(const QByteArray& bytes);
// A complete entry starting `exec`; `hidden` writes one that masks an entry of the same
// name in a folder of lower precedence.
QByteArray desktopEntryFile(const QString& exec, bool hidden = false);

class XdgAutostart : public Autostart {
  public:
    // The folders holding the "autostart" folder: the machine-wide and the user's.
    XdgAutostart(QString machineConfigDir, QString userConfigHome);
    XdgAutostart(); // from the XDG environment at the time of the call

    bool open() override;
    QString command() const override;
    void write(const QString& program, const QStringList& arguments) override;
    void remove() override;

    // The entry read and written after a successful open(); empty before.
    QString entryPath() const { return active_; }

  private:
    QString machineEntry_;
    QString userEntry_;
    QString active_;
    bool userFallback_ = false;
};

} // namespace velamo
