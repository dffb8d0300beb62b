// `velamo --status` as a user runs it: the running copy's account of its session, clipboard,
// hotkey, picture folder and last holdings, a skipped one among them, on X11 and on sway;
// and the command's own account when no copy runs.
#include "support/desktop_session.h"
#include "support/e2e_session.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

QString statusOf(DesktopSession& session) {
    const DesktopSession::Result r = session.run(VELAMO_BINARY, {"--status"}, 15000);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromUtf8(r.out);
}

class Status : public testing::TestWithParam<SessionKind> {};

TEST_P(Status, TheRunningCopyTellsItsChoicesAndEachHoldingOrWhyItWasSkipped) {
    const auto session = startSession(GetParam());
    ASSERT_TRUE(session->ok()) << session->failure().toStdString();
    session->writeSettings(true, 1);
    QProcess& velamo = session->startVelamo({"-hd"});
    ASSERT_TRUE(session->waitUntilWatching(velamo));

    session->copy("image/png", encoded(quadrants(64, 48)));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session->desktopFiles().size() == 1; },
                                          std::chrono::seconds(30)));
    const QString saved = session->desktop() + "/" + session->desktopFiles().first();
    // Says it is a PNG, and is not one.
    session->copy("image/png", "not a picture at all");
    QString status;
    ASSERT_TRUE(DesktopSession::waitUntil(
        [&] { return (status = statusOf(*session)).contains("skipped:"); },
        std::chrono::seconds(30)))
        << status.toStdString();
    std::printf("%s", qPrintable(status));

    const bool x11 = GetParam() == SessionKind::Xvfb;
    EXPECT_TRUE(status.startsWith(
        QStringLiteral("Velamo is running (process %1).\n").arg(velamo.processId())));
    EXPECT_TRUE(status.contains(x11 ? "\nsession: X11 (DISPLAY=" : "\nsession: Wayland ("));
    EXPECT_TRUE(status.contains(x11 ? "\nclipboard: X11: an X display" : "\nclipboard: Wayland, "));
    if (x11)
        EXPECT_TRUE(status.contains("\nhotkey: Ctrl+F12 grabbed on X11\n"));
    else
        EXPECT_TRUE(status.contains(QRegularExpression("\nhotkey: Ctrl\\+F12 \\S")));
    EXPECT_TRUE(
        status.contains("\npictures are saved to: " + session->desktop() + " (can be written)\n"));
    EXPECT_TRUE(status.contains(QRegularExpression(
        "\n  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  captured image/png, 64 x 48, saved as " +
        QRegularExpression::escape(saved) + "\n")));
    EXPECT_TRUE(status.contains(QRegularExpression(
        "\n  [-0-9: ]+  skipped: the picture \\(image/png\\) was not loaded: .+\n$")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, Status, testing::Values(SessionKind::Xvfb, SessionKind::Sway),
                         [](const testing::TestParamInfo<SessionKind>& info) {
                             return std::string(nameOf(info.param));
                         });

TEST(StatusWithoutACopy, TheCommandTellsWhatAStartWouldUse) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    const QString status = statusOf(session);
    EXPECT_TRUE(status.startsWith("Velamo is not running.\n")) << status.toStdString();
    EXPECT_TRUE(status.contains("\nclipboard: not watched; a start here would use X11: "));
    EXPECT_TRUE(status.contains("\nhotkey: not held (no copy runs)\n"));
    EXPECT_TRUE(status.contains("\npictures are saved to: " + session.desktop()));
    // Asking started nothing: no copy runs afterwards either.
    EXPECT_TRUE(statusOf(session).startsWith("Velamo is not running."));
}

} // namespace
} // namespace velamo::test
