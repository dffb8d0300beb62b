#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using velamo::test::E2eSession;
using velamo::test::XDriver;

TEST(Startup, WindowAppearsOnThePrivateDisplay) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& velamo = session.startVelamo();
    ASSERT_EQ(velamo.state(), QProcess::Running);
    QString id;
    EXPECT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow("^Velamo")).isEmpty(); }));
}

TEST(Startup, WindowCarriesTheProgramsIcon) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.startVelamo();
    QString id;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow("^Velamo v")).isEmpty(); }));
    // Task bars and window switchers read the icon from this property.
    const E2eSession::Result icon =
        session.run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_ICON"});
    EXPECT_TRUE(icon.out.contains("Icon (16 x 16)")) << icon.out.left(200).toStdString();
    EXPECT_TRUE(icon.out.contains("Icon (48 x 48)"));
}

TEST(Startup, RestartRightAfterExitIsNeverRefused) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* running = &session.startVelamo();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QString id;
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(id = session.findWindow("^Velamo v")).isEmpty(); }));
        // A window that shows what the clipboard holds takes the click.
        ASSERT_TRUE(session.waitUntilWatching(*running));
        // The exit button, "Çıkış", at the top of the tool column.
        XDriver(session).click(id, QPoint(41, 20));
        ASSERT_TRUE(
            E2eSession::waitUntil([&] { return session.findWindow("^Velamo v").isEmpty(); }));
        // Started the moment the window is gone, the new copy must come up.
        QProcess& next = session.startVelamo();
        EXPECT_TRUE(running->waitForFinished(5000));
        EXPECT_EQ(running->exitCode(), 0);
        EXPECT_TRUE(
            E2eSession::waitUntil([&] { return !session.findWindow("^Velamo v").isEmpty(); }));
        ASSERT_EQ(next.state(), QProcess::Running) << "the new copy found the old one's claim";
        running = &next;
    }
}

namespace {

// The D-Bus launchers and daemons started inside the session: they carry its HOME.
QStringList busProcessesOf(const E2eSession& session) {
    QStringList found;
    const QByteArray home = "HOME=" + QFile::encodeName(session.home());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        QFile environ("/proc/" + pid + "/environ");
        if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = cmdline.readAll().split('\0').value(0);
        const QByteArray name = command.mid(command.lastIndexOf('/') + 1);
        if ((name == "dbus-launch" || name == "dbus-daemon") &&
            environ.readAll().split('\0').contains(home))
            found << QString::fromLocal8Bit(command) + " (" + pid + ")";
    }
    return found;
}

} // namespace

TEST(Startup, WithoutASessionBusNoneIsStartedAndNothingIsLeft) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    // A bare X session: no bus address, and none in the runtime folder.
    session.removeVariable("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(QFile::exists(session.runtimeDir() + "/bus"));
    QProcess& velamo = session.startVelamo();
    // Watching: the window and the toolkit's accessibility are up by then.
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    EXPECT_EQ(busProcessesOf(session), QStringList{});
    velamo.terminate();
    ASSERT_TRUE(velamo.waitForFinished(10000));
    EXPECT_EQ(velamo.exitCode(), 0);
    EXPECT_EQ(busProcessesOf(session), QStringList{});
}

TEST(Startup, TeardownStepsAreTimedOnlyWhenTheirLogIsTurnedOn) {
    const QStringList steps{"clipboard and hotkey given up: ",
                            "show requests closed: ",
                            "event loop ended: ",
                            "capture pipeline: ",
                            "clipboard: ",
                            "hotkey: ",
                            "dialogs and history: ",
                            "main window (",
                            "toolkit ended: ",
                            "objects freed after main: "};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "turned on" : "off by default");
        E2eSession session;
        ASSERT_TRUE(session.ok());
        if (on)
            session.setVariable("QT_LOGGING_RULES",
                                "velamo.clipboard.debug=true;velamo.teardown.debug=true");
        QProcess& velamo = session.startVelamo();
        ASSERT_TRUE(session.waitUntilWatching(velamo));
        QString id;
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(id = session.findWindow("^Velamo v")).isEmpty(); }));
        // The exit button, as a user ends the program.
        session.run(QStringLiteral("xdotool"),
                    {"mousemove", "--window", id, "41", "20", "click", "1"});
        ASSERT_TRUE(velamo.waitForFinished(10000));
        EXPECT_EQ(velamo.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(velamo.readAllStandardError());
        if (!on) {
            EXPECT_FALSE(err.contains("velamo.teardown")) << err.toStdString();
            continue;
        }
        // Each step once, in the order of the end.
        qsizetype from = 0;
        for (const QString& step : steps) {
            const qsizetype at = err.indexOf("velamo.teardown: " + step, from);
            EXPECT_GE(at, 0) << step.toStdString() << " missing or out of order in\n"
                             << err.toStdString();
            if (at >= 0)
                from = at + 1;
        }
        EXPECT_EQ(err.count("since the end began"), steps.size());
    }
}
