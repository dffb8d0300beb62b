// Every window's texts as a Wayland client shows them: the text-fit checks of the widget
// tests, run again with Qt's Wayland platform inside a headless sway, where the compositor
// places and sizes the windows (sway tiles the main window, floats the dialogs).
#include "support/wayland_session.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

struct Case {
    const char* window;
    const char* program;
    const char* filter;
};

TEST(WaylandTexts, EveryWindowShowsItsTextsWhole) {
    WaylandSession session;
    ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    session.setVariable("QT_QPA_PLATFORM", "wayland");
    // The leak checks of these tests run in their own entries. Under Qt's Wayland platform
    // a system library's allocation is reported from an address the leak checker cannot
    // name, so no suppression can match it: here only the texts are checked.
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        session.setVariable("ASAN_OPTIONS",
                            qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    const QString tests = QFileInfo(QStringLiteral(VELAMO_BINARY)).absolutePath() + "/tests/";
    const Case cases[] = {
        {"editor", "velamo_editor_tests", "EditorTexts.*"},
        {"settings", "velamo_settings_tests", "FayarlarTexts.*"},
        {"history", "velamo_history_tests", "HistoryTexts.*"},
        {"resize", "velamo_imaging_tests", "ResizeDialogTest.LayoutAndStartingState"},
        {"margins", "velamo_imaging_tests", "MarginsDialog.EveryTextShowsWholeWithoutOverlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const DesktopSession::Result r =
            session.run(tests + c.program, {QStringLiteral("--gtest_filter=") + c.filter}, 60000);
        EXPECT_EQ(r.exitCode, 0) << r.out.right(3000).constData() << r.err.right(2000).constData();
        EXPECT_FALSE(r.out.contains("0 tests")) << "no test matched " << c.filter;
    }
}

} // namespace
} // namespace velamo::test
