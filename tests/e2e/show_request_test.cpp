// `velamo --show` from outside: the hidden copy comes up and the asking process ends at
// once with 0, in a Wayland session (headless sway, looked at through its window tree)
// and in an X11 session alike; with no copy running it starts one, shown.
#include "support/e2e_session.h"
#include "support/wayland_session.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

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

// Opens connections to the socket at 1000 a second and keeps each until the other end
// closes it, up to the count at a time, and prints "flooding" after its first second; it
// goes on until it is stopped.
const char kFlooder[] = R"(
import resource, select, socket, sys, time
path, count = sys.argv[1], int(sys.argv[2])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 64)), hard))
held = {}
watch = select.poll()
start = time.time()
said = False
while True:
    for _ in range(10):
        if len(held) >= count:
            break
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(path)
        except OSError:
            s.close()
            break
        held[s.fileno()] = s
        watch.register(s, select.POLLIN)
    for fd, _ in watch.poll(0):
        watch.unregister(fd)
        held.pop(fd).close()
    if not said and time.time() - start > 1:
        print("flooding", len(held), flush=True)
        said = True
    time.sleep(0.01)
)";

// The processor time a process has used so far, in clock ticks.
long cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which ends with the last ')'.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::System).size());
}

// Before: at the usual limit of 1024 descriptors, 1100 held connections exhausted the
// program's; it spun on the socket, the save failed, and painting the error box blocked the
// window thread for ever. Ctrl+F12 then did nothing.
TEST(X11Show, AFloodOfConnectionsUnderTheUsualLimitCostsNoCaptureAndNoKeyPress) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    QProcess& velamo =
        session.start("bash", {"-c", "ulimit -n 1024 && exec \"$0\" -hd", VELAMO_BINARY});
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    const qint64 pid = velamo.processId();

    QProcess& flood =
        session.start("python3", {"-c", kFlooder, session.runtimeDir() + "/Velamo.show", "1100"});
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] {
            flood.waitForReadyRead(50);
            return flood.peek(flood.bytesAvailable()).contains("flooding");
        },
        std::chrono::seconds(60)));

    // A copy during the flood is saved, and Ctrl+F12 shows the window.
    session.offerClipboard("image/png", encoded(quadrants()));
    EXPECT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; },
                                      std::chrono::seconds(30)));
    session.run("xdotool", {"key", "ctrl+F12"});
    const QString window = [&] {
        QString found;
        E2eSession::waitUntil([&] { return !(found = session.findWindow("^Velamo v")).isEmpty(); },
                              std::chrono::seconds(30));
        return found;
    }();
    ASSERT_FALSE(window.isEmpty());

    // The flood goes on, and nothing else happens for a fixed while (nothing is to come, so
    // nothing is waited for): the program must neither spin meanwhile (a spinning one uses
    // the whole while) nor keep the connections.
    const long before = cpuTicks(pid);
    QThread::msleep(2000);
    const long used = cpuTicks(pid) - before;
    EXPECT_LT(used, ::sysconf(_SC_CLK_TCK)) << used << " ticks in 2 s";
    std::printf("processor time during 2 s of the flood: %ld ticks of %ld a second\n", used,
                ::sysconf(_SC_CLK_TCK));
    EXPECT_LT(openDescriptors(pid), 200);

    // Once the flood ends, the hidden window comes back on Ctrl+F12 and on `velamo --show`.
    flood.kill();
    flood.waitForFinished(10000);
    session.run("xdotool", {"windowunmap", window});
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.findWindow("^Velamo v").isEmpty(); }));
    session.run("xdotool", {"key", "ctrl+F12"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow("^Velamo v").isEmpty(); },
                                      std::chrono::seconds(30)));
    EXPECT_EQ(session.run(VELAMO_BINARY, {"--show"}, 15000).exitCode, 0);
    EXPECT_EQ(velamo.state(), QProcess::Running);
}

} // namespace
} // namespace velamo::test
