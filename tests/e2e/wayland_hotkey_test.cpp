// The hotkey in a Wayland session: Velamo binds Ctrl+F12 at the GlobalShortcuts portal (a
// fake one on a private bus), and the portal's activation brings the hidden window up.
#include "support/e2e_session.h"
#include "support/fake_portal.h"
#include "support/wayland_session.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

bool windowVisible(const QJsonObject& node) {
    if (node.value("visible").toBool() && node.value("name").toString().startsWith("Velamo v"))
        return true;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (windowVisible(child.toObject()))
                return true;
        }
    }
    return false;
}

TEST(WaylandHotkey, ThePortalsActivationShowsTheHiddenWindow) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    FakePortal portal(
        "bind", [&](const QString& p, const QStringList& a) { return session.asUser(p, a); },
        session.root());
    ASSERT_TRUE(portal.ok());
    session.setVariable("DBUS_SESSION_BUS_ADDRESS", portal.address());

    session.startVelamo({"-hd"});
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !portal.calls("BindShortcuts").isEmpty(); },
                                      std::chrono::seconds(20)));
    EXPECT_FALSE(windowVisible(session.tree()));

    // The fake records the binding call before Velamo has its answer; an activation
    // before that answer is not yet Velamo's, as with a real portal. Pressed again until
    // it is heard.
    bool shown = false;
    for (int press = 0; press < 10 && !shown; ++press) {
        ASSERT_TRUE(portal.activate("show-window"));
        shown = E2eSession::waitUntil([&] { return windowVisible(session.tree()); },
                                      std::chrono::seconds(2));
    }
    EXPECT_TRUE(shown);
}

// What `velamo --status` says of the hotkey, whatever the portal made of it. (A bus without
// the fake may start the machine's own portal, so no portal at all is the status test's
// case, in a session without a bus.)
TEST(WaylandHotkey, TheStatusSaysWhetherThePortalBoundOrRefusedIt) {
    struct Case {
        const char* mode;
        const char* said;
    } cases[] = {
        {"bind", "\nhotkey: Ctrl+F12 bound through the GlobalShortcuts portal\n"},
        {"refuse", "\nhotkey: Ctrl+F12 refused by the GlobalShortcuts portal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WaylandSession session;
        ASSERT_TRUE(session.ok()) << session.failure().toStdString();
        FakePortal portal(
            c.mode, [&](const QString& p, const QStringList& a) { return session.asUser(p, a); },
            session.root());
        ASSERT_TRUE(portal.ok());
        session.setVariable("DBUS_SESSION_BUS_ADDRESS", portal.address());
        session.startVelamo({"-hd"});
        QByteArray status;
        EXPECT_TRUE(E2eSession::waitUntil(
            [&] {
                return (status = session.run(VELAMO_BINARY, {"--status"}).out).contains(c.said);
            },
            std::chrono::seconds(20)))
            << status.constData();
    }
}

} // namespace
} // namespace velamo::test
