// Ctrl+F12 through the GlobalShortcuts portal, against a fake portal on a private bus: the
// app id registered, the shortcut bound once with its preferred trigger, its activation
// pressing the hotkey; a refusing or absent portal leaves no hotkey and no error.
#include "platform/portal/hotkey.h"
#include "support/e2e_session.h"
#include "support/fake_portal.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velamo::Hotkey;
using velamo::test::E2eSession;
using velamo::test::FakePortal;

namespace {

QDBusConnection connectTo(const FakePortal& portal) {
    static int count = 0;
    return QDBusConnection::connectToBus(portal.address(),
                                         QStringLiteral("portal-test-%1").arg(++count));
}

TEST(PortalHotkey, BindsCtrlF12OnceAndActivationPressesIt) {
    FakePortal portal("bind");
    ASSERT_TRUE(portal.ok());
    auto hotkey = velamo::makePortalHotkey(connectTo(portal));
    QSignalSpy pressed(hotkey.get(), &Hotkey::pressed);
    EXPECT_TRUE(hotkey->registerHotkey());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotkey->isRegistered(); }, 5000));

    const auto registered = portal.calls("Register");
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered[0].value("app_id").toString(), "org.velamo.Velamo");
    const auto bound = portal.calls("BindShortcuts");
    ASSERT_EQ(bound.size(), 1);
    const QJsonArray shortcut = bound[0].value("shortcuts").toArray().at(0).toArray();
    EXPECT_EQ(shortcut.at(0).toString(), velamo::kPortalShortcutId);
    const QJsonObject properties = shortcut.at(1).toObject();
    EXPECT_EQ(properties.value("preferred_trigger").toString(), "CTRL+F12");
    EXPECT_EQ(properties.value("description").toString(),
              QString::fromUtf8("Velamo penceresini göster"));
    // The calls came in the portal's order.
    QStringList order;
    for (const QJsonObject& call : portal.calls())
        order << call.value("call").toString();
    EXPECT_EQ(order, (QStringList{"Register", "CreateSession", "ListShortcuts", "BindShortcuts"}));

    ASSERT_TRUE(portal.activate(velamo::kPortalShortcutId));
    EXPECT_TRUE(pressed.wait(5000));
    // Another app's shortcut id is not ours.
    ASSERT_TRUE(portal.activate("something-else"));
    QTest::qWait(300);
    EXPECT_EQ(pressed.count(), 1);

    // A later run finds the binding kept by the portal and does not bind again.
    hotkey->unregisterHotkey();
    auto again = velamo::makePortalHotkey(connectTo(portal));
    again->registerHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->isRegistered(); }, 5000));
    EXPECT_EQ(portal.calls("BindShortcuts").size(), 1);
}

TEST(PortalHotkey, ARefusingPortalLeavesNoHotkey) {
    FakePortal portal("refuse");
    ASSERT_TRUE(portal.ok());
    auto hotkey = velamo::makePortalHotkey(connectTo(portal));
    QSignalSpy pressed(hotkey.get(), &Hotkey::pressed);
    hotkey->registerHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.calls("BindShortcuts").isEmpty(); }, 5000));
    QTest::qWait(300);
    EXPECT_FALSE(hotkey->isRegistered());
    ASSERT_TRUE(portal.activate(velamo::kPortalShortcutId));
    QTest::qWait(300);
    EXPECT_EQ(pressed.count(), 0);
}

TEST(PortalHotkey, APortalWithoutRegistryStillBinds) {
    FakePortal portal("noregistry");
    ASSERT_TRUE(portal.ok());
    auto hotkey = velamo::makePortalHotkey(connectTo(portal));
    hotkey->registerHotkey();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hotkey->isRegistered(); }, 5000));
}

TEST(PortalHotkey, NoPortalMeansNoHotkeyAndNoError) {
    FakePortal bus(QString{});
    ASSERT_TRUE(bus.ok());
    auto hotkey = velamo::makePortalHotkey(connectTo(bus));
    hotkey->registerHotkey();
    QTest::qWait(500);
    EXPECT_FALSE(hotkey->isRegistered());
    hotkey->unregisterHotkey();
}

} // namespace
