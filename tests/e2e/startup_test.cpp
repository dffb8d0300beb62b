#include "support/e2e_session.h"

#include <gtest/gtest.h>

using velamo::test::E2eSession;

TEST(Startup, WindowAppearsOnThePrivateDisplay) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& velamo = session.startVelamo();
    ASSERT_EQ(velamo.state(), QProcess::Running);
    QString id;
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !(id = session.findWindow("^Velamo")).isEmpty(); }));
}
