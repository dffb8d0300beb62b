// The X11 grab is tested on a private Xvfb through a connection of the hotkey's own (the
// test program itself runs offscreen); xdotool presses the keys through XTEST, so the
// server applies its grabs exactly as for a real keyboard.
#include "platform/hotkey.h"
#include "platform/platform_services.h"
#include "platform/x11/hotkey.h"
#include "support/e2e_session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using velamo::Hotkey;
using velamo::test::E2eSession;

namespace {

class X11HotkeyTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!session_.ok())
            GTEST_SKIP() << "no private X server (Xvfb) could be started";
    }

    std::unique_ptr<Hotkey> makeHotkey() {
        return velamo::makeX11HotkeyOnDisplay(session_.display().toLatin1());
    }

    // Sends the keys, then waits until the hotkey has seen them and delivered its signal.
    void press(Hotkey& hotkey, const QString& keys) {
        ASSERT_EQ(session_.run("xdotool", {"key", keys}).exitCode, 0) << keys.toStdString();
        velamo::syncX11Hotkey(hotkey);
        QCoreApplication::processEvents();
    }

    E2eSession session_;
};

} // namespace

TEST(HotkeyBackend, OffscreenGetsTheAbsentHotkey) {
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(velamo::makeX11Hotkey(), nullptr);
    auto hotkey = velamo::makeHotkey();
    ASSERT_NE(hotkey, nullptr);
    EXPECT_FALSE(hotkey->registerHotkey());
    EXPECT_FALSE(hotkey->isRegistered());
    hotkey->unregisterHotkey();
}

TEST(HotkeyBackend, FactoryOverrideIsUsedUntilCleared) {
    Hotkey* made = nullptr;
    velamo::setHotkeyFactory([&] {
        auto h = velamo::makeNullHotkey();
        made = h.get();
        return h;
    });
    auto hotkey = velamo::makeHotkey();
    EXPECT_EQ(hotkey.get(), made);
    velamo::setHotkeyFactory({});
    made = nullptr;
    auto other = velamo::makeHotkey();
    EXPECT_EQ(made, nullptr);
}

TEST(HotkeyBackend, UnreachableDisplayGivesNoHotkey) {
    EXPECT_EQ(velamo::makeX11HotkeyOnDisplay(":999999"), nullptr);
}

TEST_F(X11HotkeyTest, OnlyControlF12WithNoOtherModifierFires) {
    auto hotkey = makeHotkey();
    ASSERT_NE(hotkey, nullptr);
    ASSERT_TRUE(hotkey->registerHotkey());
    EXPECT_TRUE(hotkey->registerHotkey()) << "registering again keeps it";
    QSignalSpy spy(hotkey.get(), &Hotkey::pressed);

    struct Case {
        const char* keys;
        int presses;
    };
    // Ctrl+Alt+F12 never reaches clients under Xvfb (the server switches consoles), so the
    // "other modifier" cases use Shift and Super.
    const Case cases[] = {
        {"ctrl+F12", 1}, {"ctrl+shift+F12", 0}, {"super+ctrl+F12", 0}, {"F12", 0},
        {"ctrl+F11", 0}, {"shift+F12", 0},      {"ctrl+F12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        spy.clear();
        press(*hotkey, c.keys);
        EXPECT_EQ(spy.count(), c.presses);
    }
}

TEST_F(X11HotkeyTest, CapsLockAndNumLockDoNotCount) {
    auto hotkey = makeHotkey();
    ASSERT_NE(hotkey, nullptr);
    ASSERT_TRUE(hotkey->registerHotkey());
    QSignalSpy spy(hotkey.get(), &Hotkey::pressed);

    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(lock);
        press(*hotkey, lock); // lock on
        spy.clear();
        press(*hotkey, "ctrl+F12");
        EXPECT_EQ(spy.count(), 1);
        press(*hotkey, "ctrl+shift+F12");
        EXPECT_EQ(spy.count(), 1);
        press(*hotkey, lock); // lock off again
    }
    // Both locks at once.
    press(*hotkey, "Caps_Lock");
    press(*hotkey, "Num_Lock");
    spy.clear();
    press(*hotkey, "ctrl+F12");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(X11HotkeyTest, SecondOwnerIsRefusedUntilTheFirstGivesItUp) {
    auto first = makeHotkey();
    auto second = makeHotkey();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->registerHotkey());

    EXPECT_FALSE(second->registerHotkey());
    EXPECT_FALSE(second->isRegistered());

    QSignalSpy firstSpy(first.get(), &Hotkey::pressed);
    first->unregisterHotkey();
    EXPECT_FALSE(first->isRegistered());
    EXPECT_TRUE(second->registerHotkey());

    QSignalSpy secondSpy(second.get(), &Hotkey::pressed);
    press(*second, "ctrl+F12");
    velamo::syncX11Hotkey(*first);
    QCoreApplication::processEvents();
    EXPECT_EQ(secondSpy.count(), 1);
    EXPECT_EQ(firstSpy.count(), 0);
}
