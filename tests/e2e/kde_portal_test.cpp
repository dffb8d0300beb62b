// The hotkey under KDE Plasma's own portal: KWin with its global shortcut service on the
// session bus, and the real xdg-desktop-portal, which the bus starts with its KDE backend
// from the activation environment as a Plasma session sets it (see WaylandSession). Velamo binds
// Ctrl+F12 there; the shortcut, invoked through KWin's service as the key would be, shows the
// hidden window.
#include "support/e2e_session.h"
#include "support/fake_portal.h"
#include "support/unprivileged.h"
#include "support/wayland_session.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace velamo::test {
namespace {

class KdePortal : public testing::Test {
  protected:
    // Whether the portal offers the host Registry (xdg-desktop-portal 1.19 and later).
    bool portalHasRegistry() {
        const E2eSession::Result introspected = session.run(
            "dbus-send",
            {"--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
             "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Introspectable.Introspect"},
            30000);
        return introspected.out.contains("org.freedesktop.host.portal.Registry");
    }

    // The objects of kglobalaccel's components, as its D-Bus interface lists them.
    QStringList components() {
        const QByteArray reply =
            session
                .run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.kglobalaccel",
                                   "/kglobalaccel", "org.kde.KGlobalAccel.allComponents"})
                .out;
        QStringList found;
        const QRegularExpression path(QStringLiteral("object path \"([^\"]+)\""));
        for (auto m = path.globalMatch(QString::fromUtf8(reply)); m.hasNext();)
            found << m.next().captured(1);
        return found;
    }
    // The component that holds Velamo's shortcut, once the portal has filed it.
    QString velamoComponent() {
        for (const QString& component : components()) {
            const QByteArray names =
                session
                    .run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.kglobalaccel",
                                       component, "org.kde.kglobalaccel.Component.shortcutNames"})
                    .out;
            if (names.contains("\"show-window\""))
                return component;
        }
        return {};
    }

    // Whether KWin manages a shown Velamo window: a script of KWin's own lists its windows
    // in the compositor's log, after a mark of its own.
    bool windowShown() {
        const QString mark = QString::number(++listings);
        const QString script =
            session.writeFile("windows-" + mark + ".js",
                              ("for (const w of workspace.windowList())\n"
                               "    print('window ' + w.caption + ' hidden=' + w.hidden);\n"
                               "print('windows listed " +
                               mark + "');\n")
                                  .toUtf8());
        const QByteArray loaded =
            session
                .run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.KWin",
                                   "/Scripting", "org.kde.kwin.Scripting.loadScript",
                                   "string:" + script, "string:velamo-windows-" + mark})
                .out;
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("int32 (\\d+)")).match(QString::fromUtf8(loaded));
        if (!id.hasMatch())
            return false;
        session.run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.KWin",
                                  "/Scripting/Script" + id.captured(1), "org.kde.kwin.Script.run"});
        QString listed;
        E2eSession::waitUntil(
            [&] {
                QFile log(session.root() + "/compositor.log");
                log.open(QIODevice::ReadOnly);
                const QString text = QString::fromUtf8(log.readAll());
                const qsizetype end = text.indexOf("windows listed " + mark);
                if (end < 0)
                    return false;
                const qsizetype begin = text.lastIndexOf("windows listed ", end - 1);
                listed = text.mid(begin < 0 ? 0 : begin, end - begin);
                return true;
            },
            std::chrono::seconds(10));
        return QRegularExpression(QStringLiteral("window Velamo v[^\\n]* hidden=false"))
            .match(listed)
            .hasMatch();
    }

    // The session bus, run as the session's user.
    FakePortal bus{QString(), [](const QString& program, const QStringList& args) {
                       if (::geteuid() != 0)
                           return std::make_pair(program, args);
                       return std::make_pair(QStringLiteral("setpriv"),
                                             QStringList{"--reuid=" + QString::number(kNobody),
                                                         "--regid=" + QString::number(kNobody),
                                                         "--clear-groups", "--", program} +
                                                 args);
                   }};
    WaylandSession session{WaylandSession::Compositor::Kwin, bus.address()};
    int listings = 0;
};

TEST_F(KdePortal, CtrlF12InvokedThroughKWinsShortcutServiceShowsTheHiddenWindow) {
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    QProcess& velamo = session.startVelamo({"-hd"});
    // Without a portal, or without its host Registry (xdg-desktop-portal before 1.19, as on
    // Debian 12), a program outside a sandbox has no app id at the portal, and the KDE
    // backend of Plasma 5 files no shortcut for it: then Velamo has no hotkey, silently, and
    // runs on hidden.
    if (!portalHasRegistry()) {
        std::cout << "[ KdePortal ] no portal with the host Registry: no hotkey" << std::endl;
        QThread::sleep(3); // nothing is to happen: given time to go wrong
        EXPECT_EQ(velamo.state(), QProcess::Running);
        EXPECT_FALSE(windowShown());
        EXPECT_TRUE(velamoComponent().isEmpty());
        return;
    }
    QString component;
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !(component = velamoComponent()).isEmpty(); },
                                      std::chrono::seconds(60)))
        << "components: " << components().join(' ').toStdString() << "\non the bus: "
        << session
               .run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                  "org.freedesktop.DBus.ListNames"})
               .out.toStdString()
        << velamo.readAllStandardError().toStdString();
    // Uninstalled, the portal knows no desktop entry of Velamo's and files it under a token.
    std::cout << "[ KdePortal ] shortcut filed under " << component.toStdString() << std::endl;
    EXPECT_FALSE(windowShown());

    const E2eSession::Result invoked = session.run(
        "dbus-send", {"--session", "--print-reply", "--dest=org.kde.kglobalaccel", component,
                      "org.kde.kglobalaccel.Component.invokeShortcut", "string:show-window"});
    ASSERT_EQ(invoked.exitCode, 0) << invoked.err.toStdString();
    EXPECT_TRUE(E2eSession::waitUntil([&] { return windowShown(); }, std::chrono::seconds(30)))
        << velamo.readAllStandardError().toStdString();
}

} // namespace
} // namespace velamo::test
