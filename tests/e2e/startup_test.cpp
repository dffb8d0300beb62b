#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <gtest/gtest.h>

using velamo::test::E2eSession;
using velamo::test::XDriver;

TEST(Startup, WindowAppearsOnThePrivateDisplay) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& velamo = session.startVelamo();
    ASSERT_EQ(velamo.state(), QProcess::Running);
    QString id;
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !(id = session.findWindow("^Velamo")).isEmpty(); }));
}

TEST(Startup, WindowCarriesTheProgramsIcon) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.startVelamo();
    QString id;
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return !(id = session.findWindow("^Velamo v")).isEmpty(); }));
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
