// scripts/run.sh, which `make run` starts Velamo with: it finds the session's display by its
// socket (X11 or Wayland) with no test tool installed, and without one starts a private Xvfb
// saying one line. The program is a stand-in that tells what it was given.
#include "support/e2e_session.h"
#include "support/executable_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace velamo::test {
namespace {

class RunScript : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/build"));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/bin"));
        // The stand-in says what it was given, and whether its X display answers.
        writeExecutable(
            dir.path() + "/build/velamo",
            "#!/bin/sh\n"
            "echo \"given DISPLAY=$DISPLAY WAYLAND_DISPLAY=$WAYLAND_DISPLAY "
            "QT_QPA_PLATFORM=$QT_QPA_PLATFORM\"\n"
            "if [ -n \"$DISPLAY\" ] && xdpyinfo >/dev/null 2>&1; then echo answers; fi\n"
            "[ -n \"$XDG_RUNTIME_DIR\" ] && echo runtime\n"
            "exit 0\n");
        // A test tool the script must not lean on.
        writeExecutable(dir.path() + "/bin/xdotool", "#!/bin/sh\nexit 1\n");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_RUNTIME_DIR");
        env.remove("QT_QPA_PLATFORM");
        env.insert("PATH", dir.path() + "/bin:/usr/bin:/bin");
        env.insert("VELAMO_BUILD", dir.path() + "/build");
    }

    QStringList run() {
        QProcess p;
        p.setProcessEnvironment(env);
        const E2eSession::Result r =
            E2eSession::runToEnd(p, QStringLiteral(VELAMO_SOURCE_DIR "/scripts/run.sh"), {}, 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out + r.err).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(RunScript, UsesTheSessionsXDisplay) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    const QString display = session.environment().value("DISPLAY");
    env.insert("DISPLAY", display);
    if (session.environment().contains("XAUTHORITY"))
        env.insert("XAUTHORITY", session.environment().value("XAUTHORITY"));
    EXPECT_EQ(run(), (QStringList{"given DISPLAY=" + display + " WAYLAND_DISPLAY= QT_QPA_PLATFORM=",
                                  "answers"}));
}

TEST_F(RunScript, UsesTheSessionsWaylandDisplayWhereThereIsNoX) {
    // A compositor's socket: the script only looks for it.
    const int compositor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dir.path() + "/wayland-7");
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(compositor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_EQ(run(),
              (QStringList{"given DISPLAY= WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=wayland",
                           "runtime"}));
    ::close(compositor);
}

// Also where DISPLAY names a display that is gone, as a stale variable does (a number far
// above those that test sessions take).
TEST_F(RunScript, WithoutADisplayStartsAPrivateXvfbSayingOneLine) {
    for (const char* stale : {"", ":64999"}) {
        SCOPED_TRACE(stale);
        if (*stale)
            env.insert("DISPLAY", stale);
        const QStringList lines = run();
        ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("No display found: Velamo runs on a private Xvfb display, "
                                        "DISPLAY=:"));
        EXPECT_TRUE(lines[1].startsWith("given DISPLAY=:"));
        EXPECT_NE(lines[1], "given DISPLAY=:64999 WAYLAND_DISPLAY= QT_QPA_PLATFORM=");
        EXPECT_EQ(lines.mid(2), (QStringList{"answers", "runtime"}));
    }
}

} // namespace
} // namespace velamo::test
