// `velamo --show` from outside: the hidden copy comes up and the asking process ends at
// once with 0, in a Wayland session (headless sway, looked at through its window tree)
// and in an X11 session alike; with no copy running it starts one, shown.
#include "support/e2e_session.h"
#include "support/wayland_session.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

// The visible windows of sway's tree whose title begins with the given text.
int visibleWindows(const QJsonObject& node, const QString& titleStart) {
    int found = node.value("visible").toBool() && node.value("pid").toInt() > 0 &&
                node.value("name").toString().startsWith(titleStart);
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray())
            found += visibleWindows(child.toObject(), titleStart);
    }
    return found;
}

// Runs `velamo --show` and checks that it ends at once (generous bound: a loaded machine).
template <class Session> void askToShow(Session& session) {
    QElapsedTimer took;
    took.start();
    const E2eSession::Result asked = session.run(VELAMO_BINARY, {"--show"}, 15000);
    EXPECT_EQ(asked.exitCode, 0) << asked.err.constData();
    EXPECT_LT(took.elapsed(), 10000);
}

class WaylandShow : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(session_.ok()) << session_.failure().toStdString(); }

    bool windowShown() { return visibleWindows(session_.tree(), "Velamo v") == 1; }

    WaylandSession session_;
};

TEST_F(WaylandShow, TheHiddenCopyComesUpAndClosingHidesItAgain) {
    QProcess& velamo = session_.startVelamo({"-hd"});
    // Listening once its socket is there; hidden means no window in the tree.
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return QFileInfo::exists(session_.runtimeDir() + "/Velamo.show"); },
        std::chrono::seconds(20)));
    QThread::msleep(500); // nothing is to happen: a window shown at start would be up by then
    EXPECT_EQ(visibleWindows(session_.tree(), "Velamo"), 0);

    askToShow(session_);
    ASSERT_TRUE(E2eSession::waitUntil([&] { return windowShown(); }, std::chrono::seconds(20)));

    // Closing from the compositor only hides it (unmapped: gone from the tree), and the
    // request brings it back.
    const E2eSession::Result closed =
        session_.run("swaymsg", {"[app_id=\"org.velamo.Velamo\"]", "kill"});
    EXPECT_EQ(closed.exitCode, 0) << closed.out.constData() << closed.err.constData();
    EXPECT_TRUE(E2eSession::waitUntil(
        [&] { return visibleWindows(session_.tree(), "Velamo") == 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(velamo.state(), QProcess::Running);
    askToShow(session_);
    EXPECT_TRUE(E2eSession::waitUntil([&] { return windowShown(); }, std::chrono::seconds(20)));
}

TEST_F(WaylandShow, WithNoCopyRunningItStartsOneShown) {
    session_.startVelamo({"--show"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return windowShown(); }, std::chrono::seconds(20)));
}

TEST(X11Show, TheHiddenCopyComesUp) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.startVelamo({"-hd"});
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return QFileInfo::exists(session.runtimeDir() + "/Velamo.show"); },
        std::chrono::seconds(20)));
    EXPECT_TRUE(session.findWindow("^Velamo v").isEmpty());

    askToShow(session);
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow("^Velamo v").isEmpty(); },
                                      std::chrono::seconds(20)));
}

} // namespace
} // namespace velamo::test
