// The program's start as a user meets it: one copy at a time, "-hd" for a hidden start,
// the caption, and the exit button.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

int windowCount(E2eSession& session, const QString& pattern) {
    const QByteArray out = session.run("xdotool", {"search", "--name", pattern}).out.trimmed();
    return out.isEmpty() ? 0 : int(out.split('\n').size());
}

// Waits until a hidden copy watches the clipboard, then a little longer, so that a window
// it were to show would be there.
void waitUntilSettled(E2eSession& session, QProcess& velamo) {
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    QThread::msleep(1500); // nothing is to happen: no window is to come
}

TEST(Entry, SecondCopyExitsAtOnceWhileTheFirstRuns) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& first = session.startVelamo();
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));

    const E2eSession::Result second = session.run(VELAMO_BINARY, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(windowCount(session, kWindowName), 1);
}

TEST(Entry, SecondCopyLeavesBeforeTouchingTheDisplay) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& first = session.startVelamo({"-hd"});
    waitUntilSettled(session, first);

    // Pointed at a display that does not exist, the second copy would fail if it tried.
    QProcess second;
    QProcessEnvironment env = session.environment();
    env.insert("DISPLAY", ":9999");
    second.setProcessEnvironment(env);
    second.start(VELAMO_BINARY, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
}

TEST(Entry, NewCopyStartsOnceTheFirstIsGone) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& first = session.startVelamo();
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
    first.kill(); // no chance to tidy up: the claim must still go with the process
    ASSERT_TRUE(first.waitForFinished(5000));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.findWindow(kWindowName).isEmpty(); }));

    QProcess& next = session.startVelamo();
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
    EXPECT_EQ(next.state(), QProcess::Running);
}

struct StartCase {
    QStringList args;
    bool hidden;
};

TEST(Entry, OnlyExactDashHdAsFirstArgumentStartsHidden) {
    const StartCase cases[] = {
        {{"-hd"}, true},  {{"-hd", "x"}, true}, {{}, false},           {{"-HD"}, false},
        {{"/hd"}, false}, {{"-hdx"}, false},    {{"x", "-hd"}, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        E2eSession session;
        ASSERT_TRUE(session.ok());
        QProcess& velamo = session.startVelamo(c.args);
        if (c.hidden) {
            waitUntilSettled(session, velamo);
            EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());
        } else {
            EXPECT_TRUE(
                E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
        }
        EXPECT_EQ(velamo.state(), QProcess::Running);
    }
}

TEST(Entry, CaptionIsThePrefixWithoutAddressAndTwoBlanks) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    // Text on the clipboard: the first read stops at once, so no size follows the prefix.
    session.offerClipboard("UTF8_STRING", "hello");
    session.startVelamo();
    QString id;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow(kWindowName)).isEmpty(); }));
    EXPECT_EQ(XDriver(session).title(id), QStringLiteral("Velamo v.1.1 -   "));
}

TEST(Entry, ExitButtonEndsTheProgram) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess& velamo = session.startVelamo();
    QString id;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow(kWindowName)).isEmpty(); }));
    // The exit button sits at 29,8 (25 x 25) in the tool column.
    XDriver(session).click(id, QPoint(41, 20));
    ASSERT_TRUE(velamo.waitForFinished(10000));
    EXPECT_EQ(velamo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velamo.exitCode(), 0) << velamo.readAllStandardError().toStdString();
}

} // namespace
} // namespace velamo::test
