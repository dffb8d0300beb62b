/*
 * Checks how installHintTimings changes tooltips: the delay before one shows, how long it stays,
 * and which values must remain untouched. Some tests query the style or send a help event
 * directly, which skips the delay; the last one moves the mouse and waits. The installation acts
 * on qApp, so a QApplication must exist before the suite starts.
 */
#include "app/hint_timings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

class HintTimings : public testing::Test {
  protected:
    // Runs once for the suite, so the application object gets a single installation.
    static void SetUpTestSuite() { installHintTimings(*qApp); }
};

TEST_F(HintTimings, HintShowsAfterTwentyMilliseconds) {
    QToolButton button;
    button.setToolTip(QStringLiteral("Kalem"));
    EXPECT_EQ(button.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &button),
              kHintPauseMs);
    // Pins the number itself; the check above would pass with any value the constant had.
    EXPECT_EQ(kHintPauseMs, 20);
}

TEST_F(HintTimings, OtherStyleHintsKeepThePlatformValues) {
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(proxy);
    // The wrapped style answers without the proxy, so the expected values follow the platform the
    // test runs on.
    const QStyle* plain = proxy->baseStyle();
    QToolButton button;
    for (const QStyle::StyleHint hint :
         {QStyle::SH_ToolTip_FallAsleepDelay, QStyle::SH_ToolButtonStyle,
          QStyle::SH_Menu_SubMenuPopupDelay}) {
        EXPECT_EQ(button.style()->styleHint(hint, nullptr, &button),
                  plain->styleHint(hint, nullptr, &button))
            << "hint " << int(hint);
    }
}

TEST_F(HintTimings, EveryHintStaysUpFifteenSeconds) {
    QWidget window;
    auto* button = new QToolButton(&window);
    button->setToolTip(QStringLiteral("Çizgi rengi"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    // A widget's duration is -1 until set, so this value shows that handling the event stored it
    // on the button.
    EXPECT_EQ(button->toolTipDuration(), kHintHidePauseMs);
    EXPECT_EQ(kHintHidePauseMs, 15000);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Çizgi rengi"));
    // The tooltip is shared by the whole application; left open, it could satisfy a later test's
    // isVisible check.
    QToolTip::hideText();
}

TEST_F(HintTimings, AWidgetsOwnDurationIsKept) {
    QToolButton button;
    button.setToolTip(QStringLiteral("x"));
    // 700 differs from both the unset -1 and the installed 15000, so an overwrite would be
    // noticed.
    button.setToolTipDuration(700);
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&button, &help);
    EXPECT_EQ(button.toolTipDuration(), 700);
    QToolTip::hideText();
}

TEST_F(HintTimings, RestingMouseBringsTheHintUp) {
    QWidget window;
    window.resize(100, 100);
    auto* button = new QToolButton(&window);
    button->setGeometry(10, 10, 25, 25);
    button->setToolTip(QStringLiteral("Farklı Kaydet"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The point (20, 20) lies inside the button, which covers 10 to 34 on both axes.
    QTest::mouseMove(window.windowHandle(), QPoint(20, 20));
    // Polls until the tooltip appears or the wait times out, as it comes from a timer.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Farklı Kaydet"));
    QToolTip::hideText();
}

} // namespace
} // namespace velamo
