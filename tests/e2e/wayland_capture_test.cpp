// Velamo in a pure Wayland session (headless sway, no X display): pictures copied with
// wl-copy and by real Qt 5 and GTK 3 programs are saved as they come, once each, pixel for
// pixel, whatever the clipboard's other owners do meanwhile.
#include "support/wayland_session.h"

#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

namespace velamo::test {
namespace {

class WaylandCapture : public testing::Test {
  protected:
    explicit WaylandCapture(
        WaylandSession::Compositor compositor = WaylandSession::Compositor::Sway)
        : session_(compositor) {}

    void SetUp() override {
        ASSERT_TRUE(session_.ok()) << session_.failure().toStdString();
        // Auto-save as BMP: every capture leaves a file that keeps its pixels exactly.
        session_.writeSettings(true, 1);
    }

    void expectSaved(const QImage& picture, const char* what) {
        saved_.expectNext(picture, what);
        if (HasFailure() && velamo_)
            ADD_FAILURE() << "Velamo said: " << DesktopSession::errorsSoFar(*velamo_).constData();
    }

    // Starts a hidden copy with a picture on the clipboard already: the capture at start
    // saves it, and from then on it watches.
    void startWatching() {
        const QImage first = quadrants(64, 48, 1);
        session_.copy("image/png", encoded(first));
        velamo_ = &session_.startVelamo({"-hd"});
        expectSaved(first, "the picture there at start");
    }

    WaylandSession session_;
    SavedPictures saved_{session_};
    QProcess* velamo_ = nullptr;
};

TEST_F(WaylandCapture, StalledAndDyingSourcesCostOnlyTheirOwnPicture) {
    startWatching();
    const QString half = session_.writeFile("broken.png", encoded(quadrants(400, 300, 33)));

    struct Case {
        const char* mode;
        int seed;
    };
    for (const Case& c : {Case{"stall", 120}, Case{"die", 180}}) {
        SCOPED_TRACE(c.mode);
        const int notices = DesktopSession::clipboardLogLines(*velamo_, "notice");
        QProcess& bad = session_.start(WL_SOURCE_BINARY, {c.mode, "image/png", half});
        ASSERT_TRUE(bad.waitForReadyRead(10000)) << "the bad source did not take the clipboard";
        // The next picture comes while the bad source holds its transfer (or has died in it).
        ASSERT_TRUE(DesktopSession::waitForLogLine(*velamo_, "notice", notices))
            << DesktopSession::errorsSoFar(*velamo_).constData();
        const QImage next = quadrants(64, 48, c.seed);
        session_.copy("image/png", encoded(next));
        expectSaved(next, "the picture after the bad source");
    }
}

// A real program that copies pictures as a user would (tests/tools/*_owner.py with a window
// of its own, ready once focused), on its own toolkit's Wayland platform.
class Copier {
  public:
    Copier(WaylandSession& session, const char* script) : session_(session) {
        QFile source(QStringLiteral(VELAMO_SOURCE_DIR "/tests/tools/") + script);
        source.open(QIODevice::ReadOnly);
        session.setVariable("QT_QPA_PLATFORM", "wayland");
        session.setVariable("GDK_BACKEND", "wayland");
        // Debian's own interpreter: PyQt5 and PyGObject are installed for it.
        process_ = &session.start("/usr/bin/python3",
                                  {session.writeFile(script, source.readAll()), "--window"});
        process_->setReadChannel(QProcess::StandardOutput);
        // The compositor takes a selection only from a client that was given a serial (KWin 6
        // refuses one of serial 0), and a headless seat has no keyboard of its own: a key
        // press gives the focused window one (and GTK its focus), once the window is up.
        for (int tries = 0; tries < 20 && !ready_ && process_->state() == QProcess::Running;
             ++tries) {
            session.pressKey();
            ready_ = said("ready", std::chrono::milliseconds(1000));
        }
        session.pressKey();
        EXPECT_TRUE(ready_) << "the program did not come up: "
                            << process_->readAllStandardError().constData();
    }
    bool ready() const { return ready_; }

    // Puts the picture on the clipboard; true once the compositor offers it. A copy the
    // compositor refused (a key press it gave no serial for) is made again after another.
    bool copy(const QImage& picture) {
        const QString file =
            session_.writeFile(QStringLiteral("picture-%1.png").arg(++pictures_), encoded(picture));
        for (int tries = 0; tries < 5; ++tries) {
            process_->write(("copy " + file + "\n").toUtf8());
            if (!expect("copied"))
                return false;
            if (DesktopSession::waitUntil([&] { return offered() == picture; },
                                          std::chrono::seconds(10)))
                return true;
            std::printf("    the compositor does not offer the copy; again after a key\n");
            session_.pressKey();
        }
        ADD_FAILURE() << "the compositor never offered the program's copy";
        return false;
    }
    // What the compositor offers as PNG now.
    QImage offered() {
        if (!session_.run("wl-paste", {"--list-types"}).out.contains("image/png"))
            return {};
        return QImage::fromData(session_.run("wl-paste", {"--type", "image/png"}).out)
            .convertToFormat(QImage::Format_RGB32);
    }

    // Ends the program: the compositor clears the selection it held.
    void quit() {
        process_->closeWriteChannel();
        EXPECT_TRUE(process_->waitForFinished(10000));
    }

  private:
    bool said(const QByteArray& line, std::chrono::milliseconds within) {
        return DesktopSession::waitUntil(
            [&] {
                while (process_->canReadLine()) {
                    if (process_->readLine().trimmed() == line)
                        return true;
                }
                process_->waitForReadyRead(50);
                return false;
            },
            within);
    }
    bool expect(const QByteArray& line) {
        const bool ok = said(line, std::chrono::seconds(20));
        EXPECT_TRUE(ok) << "the program did not say " << line.constData() << ": "
                        << process_->readAllStandardError().constData();
        return ok;
    }

    WaylandSession& session_;
    QProcess* process_ = nullptr;
    bool ready_ = false;
    int pictures_ = 0;
};

TEST_F(WaylandCapture, APictureKeptAfterItsProgramQuitIsNoNewCopy) {
    startWatching();
    const QImage picture = noise(300, 200, 30);
    Copier qt(session_, "qt5_owner.py");
    ASSERT_TRUE(qt.ready() && qt.copy(picture));
    expectSaved(picture, "the copy");

    // The program goes away, and another takes its content over at once, as a clipboard
    // manager does.
    qt.quit();
    session_.copy("image/png", encoded(picture));
    // Once Velamo has said so, the takeover has been dealt with.
    QByteArray said;
    velamo_->setReadChannel(QProcess::StandardError);
    EXPECT_TRUE(DesktopSession::waitUntil([&] {
        velamo_->waitForReadyRead(50);
        said += velamo_->readAllStandardError();
        return said.contains("was not counted");
    })) << said.constData();
    EXPECT_EQ(saved_.newFiles(), QStringList());

    // A copy by a program of the same picture is the user's again.
    Copier gtk(session_, "gtk3_owner.py");
    ASSERT_TRUE(gtk.ready() && gtk.copy(picture));
    expectSaved(picture, "the same picture copied by another program");
}

// Sway, and KWin on a virtual framebuffer (which offers wlr data control version 2).
class EveryCompositor : public WaylandCapture,
                        public testing::WithParamInterface<WaylandSession::Compositor> {
  protected:
    EveryCompositor() : WaylandCapture(GetParam()) {}
};

TEST_P(EveryCompositor, PicturesOfWlCopyQtAndGtkAreSavedWholeOnceEach) {
    startWatching();
    const QImage copied = quadrants(45, 31, 70);
    session_.copy("image/png", encoded(copied));
    expectSaved(copied, "a picture of wl-copy");
    struct Case {
        const char* script;
        int seed;
    };
    for (const Case& c : {Case{"qt5_owner.py", 10}, Case{"gtk3_owner.py", 20}}) {
        SCOPED_TRACE(c.script);
        // One program at a time: KWin takes a selection only from the focused window.
        Copier program(session_, c.script);
        ASSERT_TRUE(program.ready());
        // Qt 5 writes its whole answer in one write(): larger than a pipe, it needs an end
        // that blocks.
        const QImage first = noise(300, 200, c.seed), second = noise(211, 157, c.seed + 1);
        ASSERT_GT(encoded(first).size(), 64 * 1024);
        ASSERT_TRUE(program.copy(first));
        expectSaved(first, "a picture larger than a pipe");
        ASSERT_TRUE(program.copy(second));
        expectSaved(second, "the next picture");
        ASSERT_TRUE(program.copy(second));
        expectSaved(second, "the same picture copied again");
        program.quit();
    }
}

// Before: after wl-copy --clear, the same copy a moment later was taken for a manager's
// takeover, so a script that empties the clipboard before each copy lost all but the
// first.
TEST_P(EveryCompositor, CopyClearAndCopyAgainGivesTwoFiles) {
    startWatching();
    const QImage shot = quadrants(40, 30, 90);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        session_.copy("image/png", encoded(shot));
        expectSaved(shot, round == 1 ? "the copy" : "the copy after the clipboard was emptied");
        ASSERT_EQ(session_.run("wl-copy", {"--clear"}).exitCode, 0);
        // The script's pause before its next copy: part of the sequence under test.
        QThread::msleep(100);
    }
}

INSTANTIATE_TEST_SUITE_P(Compositors, EveryCompositor,
                         testing::Values(WaylandSession::Compositor::Sway,
                                         WaylandSession::Compositor::Kwin),
                         [](const testing::TestParamInfo<WaylandSession::Compositor>& info) {
                             return info.param == WaylandSession::Compositor::Sway ? "Sway"
                                                                                   : "Kwin";
                         });

} // namespace
} // namespace velamo::test
