// Real programs own the clipboard: a Qt 5 and a GTK 3 program (tests/tools/*_owner.py) copy
// pictures large enough for INCR, on plain X11, with xfce4-clipman taking the clipboard over
// when they quit, busy right after the copy, and under a headless Mutter whose Xwayland
// Velamo reads, as on GNOME. Each copy gives one file with the source's exact pixels; a
// takeover of the same picture when its owner leaves gives none.
//
// By hand: ctest --test-dir build -R Toolkit --output-on-failure
// (the Mutter cases alone: -R ToolkitUnderMutter).
#include "support/e2e_session.h"
#include "support/mutter_session.h"
#include "support/toolkit_owner.h"
#include "support/x_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace velamo::test {
namespace {

using namespace std::chrono_literals;

const QString& kQt5 = kQt5Owner;
const QString& kGtk3 = kGtk3Owner;

// 1000x800 noise: about 2.4 MB as PNG or BMP, many INCR pieces.
QImage picture(quint32 seed) {
    QImage image = noise(1000, 800, seed);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    return image;
}

// Starts Velamo hidden, saving each capture at once as BMP (the pixels can be compared
// exactly); null unless it then watches the clipboard.
QProcess* startSavingVelamo(DesktopSession& session) {
    return session.startWatching();
}

// How many of the saved files hold exactly these pixels.
int filesWith(const QString& desktop, const QStringList& files, const QImage& expected) {
    int n = 0;
    for (const QString& f : files)
        n += QImage(desktop + "/" + f).convertToFormat(QImage::Format_RGB32) == expected;
    return n;
}

// What Velamo says on standard error, gathered as it comes (without the session's
// clipboard log).
class ErrorLines {
  public:
    explicit ErrorLines(QProcess& velamo) : p_(velamo) {}
    QStringList all() {
        p_.waitForReadyRead(0);
        text_ += QString::fromLocal8Bit(p_.readAllStandardError());
        QStringList said = text_.split('\n', Qt::SkipEmptyParts);
        said.removeIf([](const QString& line) {
            return line.startsWith(QLatin1String(DesktopSession::kClipboardLog));
        });
        return said;
    }
    qsizetype count() { return all().size(); }

  private:
    QProcess& p_;
    QString text_;
};

// Once a takeover came, waits until Velamo dealt with it: a file more, or a line more on
// standard error (a picture not saved is said so), or ten seconds.
void settleAfterTakeover(ErrorLines& errors, const std::function<int()>& files, int before,
                         qsizetype linesBefore) {
    E2eSession::waitUntil([&] { return files() > before || errors.count() > linesBefore; }, 10s);
    for (const QString& line : errors.all().mid(linesBefore))
        std::printf("    velamo: %s\n", qPrintable(line));
}

// The steps every session goes through, with the session's own ways to start programs.
struct Desk {
    QString desktop;
    std::function<QStringList()> files;
    std::function<QProcess&(const QString& script, const QStringList& args)> startOwner;
    // Waits until the clipboard holds what a takeover leaves after the owner quit.
    std::function<bool()> takenOver;
    // Told to the owner before it quits, answered once a manager that keeps a copy has it:
    // one that has not by then keeps nothing, and there is no takeover to see.
    QString beforeQuit;
    // Whether the takeover may not come: a clipboard manager reads the picture again in
    // every format as the program quits, and the program waits for it only so long (Qt 5
    // 5 s), which on a loaded machine may end before the manager has any whole.
    bool takeoverMayNotCome = false;
};

// A copies P (a file), copies P again (a new copy: a second file), quits (with a manager,
// which takes the clipboard over with P: no file); B copies P once more (a third file).
void copyTwiceQuitAndCopyAgain(Desk& desk, ErrorLines& errors, const QString& script,
                               const QStringList& args, const QString& home, const char* label) {
    const QImage p = picture(17);
    const QString path = writePicture(home, "p.png", p);
    auto count = [&] { return int(desk.files().size()); };

    Owner a(desk.startOwner(script, args));
    ASSERT_TRUE(a.ready());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(a.tell("copy " + path), "copied");
    ASSERT_TRUE(E2eSession::waitUntil([&] { return count() >= 1; }, 30s))
        << qPrintable(errors.all().join('\n'));
    const qint64 firstMs = clock.elapsed();
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return filesWith(desk.desktop, desk.files(), p) == 1; }, 5s))
        << "the saved file does not hold the copied pixels";

    clock.restart();
    ASSERT_EQ(a.tell("copy " + path), "copied");
    EXPECT_TRUE(E2eSession::waitUntil([&] { return count() >= 2; }, 30s))
        << "the same picture copied again is a new copy";
    const qint64 againMs = clock.elapsed();

    const int before = count();
    const qsizetype lines = errors.count();
    if (!desk.beforeQuit.isEmpty()) {
        ASSERT_EQ(a.tell(desk.beforeQuit), desk.beforeQuit.section(' ', 0, 0));
    }
    clock.restart();
    ASSERT_TRUE(a.quit());
    if (desk.takenOver) {
        const bool took = E2eSession::waitUntil(desk.takenOver, 30s);
        std::printf("[ %s ] %s\n", label,
                    took ? "taken over as the program quit: no file is to come"
                         : "not taken over as the program quit (the manager had nothing whole "
                           "when the program stopped waiting): no file is to come");
        if (!desk.takeoverMayNotCome) {
            ASSERT_TRUE(took) << "no takeover seen";
        }
        if (took)
            settleAfterTakeover(errors, count, before, lines);
        else
            E2eSession::waitUntil([&] { return false; }, 1s); // nothing is to happen
    }
    const qint64 quitMs = clock.elapsed();
    EXPECT_EQ(count(), before) << "the takeover of the same picture was saved again";

    // A copy by another program within half a second of an owner's going is taken for a
    // takeover of that owner's content (X tells programs apart only by their ids, which a
    // new one may reuse); B copies later, as a user would.
    QThread::msleep(700);
    Owner b(desk.startOwner(script, args));
    ASSERT_TRUE(b.ready());
    clock.restart();
    ASSERT_EQ(b.tell("copy " + path), "copied");
    EXPECT_TRUE(E2eSession::waitUntil([&] { return count() >= before + 1; }, 30s))
        << "a later copy of the same picture by a program is a new copy";
    const qint64 laterMs = clock.elapsed();
    E2eSession::waitUntil([&] { return false; }, 300ms); // a duplicate would show by now
    const QStringList files = desk.files();
    EXPECT_EQ(files.size(), before + 1) << qPrintable(files.join(' '));
    EXPECT_EQ(filesWith(desk.desktop, files, p), files.size()) << "a file with other pixels";
    std::printf("[ %s ] files %lld, first %lld ms, again %lld ms, quit+takeover %lld ms, "
                "later copy %lld ms\n",
                label, qlonglong(files.size()), firstMs, againMs, quitMs, laterMs);
}

// A process tree of its own (a program and the private D-Bus it needs), ended as a whole.
class Group {
  public:
    Group(const QProcessEnvironment& env, const QStringList& command) {
        p_.setProcessEnvironment(env);
        p_.setChildProcessModifier([] { ::setsid(); });
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.setStandardErrorFile(QProcess::nullDevice());
        p_.start(command.first(), command.mid(1));
        p_.waitForStarted(5000);
    }
    ~Group() {
        if (p_.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(p_.processId());
        ::kill(-group, SIGTERM);
        if (!p_.waitForFinished(3000))
            ::kill(-group, SIGKILL);
        p_.waitForFinished(3000);
        ::kill(-group, SIGKILL);
    }

  private:
    QProcess p_;
};

struct X11Case {
    const char* name;
    const char* script;
    bool manager; // xfce4-clipman (with trayer for its icon) runs
};
void PrintTo(const X11Case& c, std::ostream* os) {
    *os << c.name;
}

class ToolkitUnderXvfb : public testing::TestWithParam<X11Case> {};

// Before: with clipman, the manager's takeover after the program quit was saved as a second
// file (in the first format of its reversed list: image/xbm for Qt, image/tiff for GTK).
TEST_P(ToolkitUnderXvfb, EachCopyGivesOneExactFile) {
    const X11Case c = GetParam();
    E2eSession session;
    ASSERT_TRUE(session.ok());
    std::unique_ptr<Group> manager;
    bool keepsPictures = false;
    if (c.manager) {
        manager = std::make_unique<Group>(
            session.environment(),
            QStringList{"dbus-run-session", "--", "sh", "-c", "trayer & exec xfce4-clipman"});
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] {
                return session.run(kPython, {kGtk3, "--has-manager"}).out.trimmed() == "yes";
            },
            20s))
            << "xfce4-clipman did not take CLIPBOARD_MANAGER";
        keepsPictures = managerKeepsPictures(session, QString::fromUtf8(c.script));
        std::printf("[ %s ] this xfce4-clipman %s\n", c.name,
                    keepsPictures ? "keeps a picture whose program quit (1.6.2 does): the "
                                    "takeover is to be no new copy"
                                  : "keeps no picture whose program quit (1.6.6 keeps only "
                                    "text): there is no takeover, and no file is to come");
        // Text on the clipboard: Velamo's start finds no picture there.
        session.offerClipboard("text/plain", "the probe is over");
    }
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);
    Desk desk{session.desktop(),
              [&] { return session.desktopFiles(); },
              [&](const QString& script, const QStringList& args) -> QProcess& {
                  return session.start(kPython, QStringList{script} + args);
              },
              nullptr,
              {}};
    if (keepsPictures) {
        desk.takeoverMayNotCome = true;
        desk.takenOver = [&] {
            return !session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
                        .out.trimmed()
                        .isEmpty();
        };
    }
    copyTwiceQuitAndCopyAgain(desk, errors, QString::fromUtf8(c.script), {}, session.home(),
                              c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ToolkitUnderXvfb,
    testing::Values(X11Case{"Qt5", VELAMO_SOURCE_DIR "/tests/tools/qt5_owner.py", false},
                    X11Case{"Gtk3", VELAMO_SOURCE_DIR "/tests/tools/gtk3_owner.py", false},
                    X11Case{"Qt5WithClipman", VELAMO_SOURCE_DIR "/tests/tools/qt5_owner.py", true},
                    X11Case{"Gtk3WithClipman", VELAMO_SOURCE_DIR "/tests/tools/gtk3_owner.py",
                            true}),
    [](const testing::TestParamInfo<X11Case>& info) { return info.param.name; });

// Before: Velamo gave up after 4 s ("the owner stopped answering") on a Qt program that
// blocked its event loop for 6 s right after copying: the picture was lost.
TEST(ToolkitBusyOwner, IsWaitedForWhileTheWindowAnswers) {
    E2eSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);

    const QImage p = picture(23);
    const QString path = writePicture(session.home(), "busy.png", p);
    Owner qt(session.start(kPython, {kQt5}));
    ASSERT_TRUE(qt.ready());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(qt.tell("copy-busy " + path + " 6000"), "copied");
    XDriver(session).keys({"ctrl+F12"});
    EXPECT_TRUE(
        E2eSession::waitUntil([&] { return !session.findWindow("^Velamo v").isEmpty(); }, 5s));
    const qint64 shownMs = clock.elapsed();
    EXPECT_FALSE(qt.hasAnswer()) << "the window was shown only after the owner was free";
    EXPECT_EQ(qt.answer(), "free");

    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() >= 1; }, 30s))
        << qPrintable(errors.all().join('\n'));
    const qint64 savedMs = clock.elapsed();
    // Once: a small picture next is saved as the second file, and nothing else comes.
    const QImage next = noise(31, 17, 5);
    session.offerClipboard("image/png", encoded(next));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() >= 2; }));
    E2eSession::waitUntil([&] { return false; }, 300ms); // a file more would be there by then
    const QStringList files = session.desktopFiles();
    EXPECT_EQ(files.size(), 2) << qPrintable(files.join(' '));
    EXPECT_EQ(filesWith(session.desktop(), files, p), 1);
    EXPECT_EQ(filesWith(session.desktop(), files, next), 1);
    std::printf("[ BusyQt5 ] window shown %lld ms after the copy, picture saved %lld ms after\n",
                shownMs, savedMs);
}

struct MutterCase {
    const char* name;
    const char* script;
    bool wayland; // a native Wayland client; otherwise an X client of the Xwayland
};
void PrintTo(const MutterCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolkitUnderMutter : public testing::TestWithParam<MutterCase> {};

// Before: Mutter's takeover when the copying client went away (TARGETS cut to image/png, the
// same PNG bytes, the same owner window) was saved as a second file; the first file came
// from image/tiff, the first of Mutter's list for a GTK copy.
TEST_P(ToolkitUnderMutter, EachCopyGivesOneExactFile) {
    const MutterCase c = GetParam();
    MutterSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);

    const QProcessEnvironment env =
        c.wayland ? session.waylandEnvironment() : session.xEnvironment();
    Desk desk{session.desktop(), [&] { return session.desktopFiles(); },
              [&](const QString& script, const QStringList& args) -> QProcess& {
                  return session.start(kPython, QStringList{script} + args, env);
              },
              [&] {
                  // Mutter's own copy of the picture, kept after its owner left.
                  return session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
                             .out.split('\n')
                             .first() == "image/png";
              },
              // Mutter reads its copy as the clipboard changes hands; a Qt program that
              // quits before it is whole leaves nothing behind. Velamo and Mutter ask.
              c.wayland ? QString() : QStringLiteral("quiet 500 2")};
    // A Wayland client's copy counts only while it has the focus: a window of its own.
    const QStringList args = c.wayland ? QStringList{"--window"} : QStringList{};
    copyTwiceQuitAndCopyAgain(desk, errors, QString::fromUtf8(c.script), args, session.home(),
                              c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ToolkitUnderMutter,
    testing::Values(MutterCase{"Gtk3Wayland", VELAMO_SOURCE_DIR "/tests/tools/gtk3_owner.py", true},
                    MutterCase{"Qt5X11", VELAMO_SOURCE_DIR "/tests/tools/qt5_owner.py", false}),
    [](const testing::TestParamInfo<MutterCase>& info) { return info.param.name; });

// Waits until Velamo has dealt with a copy that gives no file: a line on standard error
// says why (or a file came after all). Prints what it said.
bool saidWhyNothingWasSaved(ErrorLines& errors, const DesktopSession& session, qsizetype lines,
                            int files) {
    const bool said = E2eSession::waitUntil(
        [&] { return errors.count() > lines || session.desktopFiles().size() > files; }, 30s);
    for (const QString& line : errors.all().mid(lines))
        std::printf("    velamo: %s\n", qPrintable(line));
    return said && errors.count() > lines;
}

// Before: Mutter lists BMP before PNG, and gdk-pixbuf's BMP has no alpha: transparency came
// out black, and the copy Mutter keeps when the program quits (read again, now white) was
// saved as a second file.
TEST(ToolkitUnderMutterTransparent, AHalfTransparentCopyIsComposedOverWhiteOnce) {
    MutterSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);

    // Transparent on the left, half-transparent blue on the right, one opaque red pixel.
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 20 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 255, 128));
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QString path = writePicture(session.home(), "half.png", image);
    Owner gtk(session.start(kPython, {kGtk3, "--window"}, session.waylandEnvironment()));
    ASSERT_TRUE(gtk.ready());
    ASSERT_EQ(gtk.tell("copy " + path), "copied");
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.desktopFiles().isEmpty(); }, 30s))
        << qPrintable(errors.all().join('\n'));
    const QStringList files = session.desktopFiles();
    ASSERT_EQ(files.size(), 1);
    const QImage saved =
        QImage(session.desktop() + "/" + files[0]).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), image.size());
    EXPECT_EQ(saved.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(5, 10), qRgb(255, 255, 255)) << "transparency over white";
    const QRgb half = saved.pixel(30, 10);
    EXPECT_NEAR(qRed(half), 127, 1);
    EXPECT_NEAR(qGreen(half), 127, 1);
    EXPECT_EQ(qBlue(half), 255);

    const qsizetype lines = errors.count();
    ASSERT_TRUE(gtk.quit());
    // Mutter's own copy of the picture, kept after its owner left: no new copy.
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] {
            return session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
                       .out.split('\n')
                       .first() == "image/png";
        },
        30s))
        << "no takeover seen";
    settleAfterTakeover(
        errors, [&] { return int(session.desktopFiles().size()); }, 1, lines);
    EXPECT_EQ(session.desktopFiles().size(), 1) << "the kept copy was saved again";
}

// A picture cut short by its owner (our Qt 5 program, a Wayland client of Mutter, offers
// the first 64 KiB of a PNG): nothing whole can be had, so no file, and a line on standard
// error says why.
TEST(ToolkitUnderMutterCutShort, APictureCutShortByItsOwnerIsNotSavedAndSaidSo) {
    MutterSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);

    const QString path = writePicture(session.home(), "cut.png", picture(29));
    Owner qt(session.start(kPython, {kQt5, "--window"}, session.waylandEnvironment()));
    ASSERT_TRUE(qt.ready());
    const qsizetype lines = errors.count();
    ASSERT_EQ(qt.tell("copy-cut " + path + " 65536"), "copied");
    EXPECT_TRUE(saidWhyNothingWasSaved(errors, session, lines, 0))
        << "nothing said about the picture not saved";

    // The next whole picture is saved, alone: nothing of the cut one came late.
    const QImage whole = picture(31);
    const QString wholePath = writePicture(session.home(), "whole.png", whole);
    Owner gtk(session.start(kPython, {kGtk3, "--window"}, session.waylandEnvironment()));
    ASSERT_TRUE(gtk.ready());
    ASSERT_EQ(gtk.tell("copy " + wholePath), "copied");
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.desktopFiles().isEmpty(); }, 30s));
    E2eSession::waitUntil([&] { return false; }, 300ms); // a file more would be there by then
    const QStringList files = session.desktopFiles();
    EXPECT_EQ(files.size(), 1) << qPrintable(files.join(' '));
    EXPECT_EQ(filesWith(session.desktop(), files, whole), 1);
}

// Qt 5's own Wayland copy of a picture over 64 KiB: before 5.15.15 Qt writes every format
// in one write(), which Mutter's pipe cuts at 65536 bytes; later versions write it whole.
// What reaches the Xwayland tells which case this is; Velamo must then say why nothing was
// saved, or save the picture exactly.
TEST(ToolkitUnderMutterCutShort, AQt5CopyIsSavedExactlyOrSaidCutAsThisQtWritesIt) {
    MutterSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);

    const QImage big = picture(29);
    const QString path = writePicture(session.home(), "big.png", big);
    Owner qt(session.start(kPython, {kQt5, "--window"}, session.waylandEnvironment()));
    ASSERT_TRUE(qt.ready());
    const qsizetype lines = errors.count();
    ASSERT_EQ(qt.tell("copy " + path), "copied");
    // Once the Xwayland offers Qt's types, what it gives as PNG is what Qt wrote.
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        return session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
            .out.contains("image/bmp");
    }));
    const QByteArray onX =
        session.run("xclip", {"-o", "-selection", "clipboard", "-t", "image/png"}, 60000).out;
    const bool cut = QImage::fromData(onX, "PNG").isNull();
    std::printf("[ Qt5Wayland ] its PNG reaches the Xwayland as %lld bytes: %s\n",
                qlonglong(onX.size()),
                cut ? "cut short (Qt 5 before 5.15.15): nothing is to be saved, and said so"
                    : "whole (Qt 5.15.15 and later): it is to be saved exactly");
    if (cut) {
        EXPECT_TRUE(saidWhyNothingWasSaved(errors, session, lines, 0))
            << "nothing said about the picture not saved";
        EXPECT_TRUE(session.desktopFiles().isEmpty());
    } else {
        ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.desktopFiles().isEmpty(); }, 30s))
            << qPrintable(errors.all().join('\n'));
        E2eSession::waitUntil([&] { return false; }, 300ms); // a file more would be there by then
        EXPECT_EQ(session.desktopFiles().size(), 1);
        EXPECT_EQ(filesWith(session.desktop(), session.desktopFiles(), big), 1);
    }
}

// A smooth picture with a little grain: its PNG, BMP and PPM are larger than one pipe holds,
// its JPEG is not.
QImage grainy(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            image.setPixel(x, y,
                           qRgb(qBound(0, x * 255 / width + grain, 255),
                                qBound(0, y * 255 / height + grain, 255), 128));
        }
    return image;
}

// A Qt 5 that cuts every format at 64 KiB (before 5.15.15) leaves only the JPEG whole: it
// is saved, with a line saying so. A later Qt copies the PNG whole: that is saved exactly.
// (Mutter then takes the clipboard over with its own copy, the PNG alone and cut, and the
// program's next copy does not reach X: that is Qt's and Mutter's doing.)
TEST(ToolkitUnderMutterCutShort, WhenOnlyTheLossyFormatArrivesWholeItIsSavedAndSaidSo) {
    MutterSession session;
    QProcess* velamo = startSavingVelamo(session);
    ASSERT_TRUE(velamo);
    ErrorLines errors(*velamo);
    Owner qt(session.start(kPython, {kQt5, "--window"}, session.waylandEnvironment()));
    ASSERT_TRUE(qt.ready());
    const QImage image = grainy(320, 240, 41);
    ASSERT_GT(encoded(image, "png").size(), 70 * 1024);
    ASSERT_LT(encoded(image, "jpg").size(), 56 * 1024);
    const QString path = writePicture(session.home(), "grainy.png", image);
    ASSERT_EQ(qt.tell("copy " + path), "copied");
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.desktopFiles().isEmpty(); }, 30s))
        << qPrintable(errors.all().join('\n'));
    const QStringList files = session.desktopFiles();
    ASSERT_EQ(files.size(), 1);
    const QImage saved(session.desktop() + "/" + files[0]);
    EXPECT_EQ(saved.size(), image.size());
    const bool whole = filesWith(session.desktop(), files, image) == 1;
    std::printf("[ Qt5Wayland ] %s\n",
                whole ? "its PNG arrived whole (Qt 5.15.15 and later): saved exactly"
                      : "its lossless formats arrived cut (Qt 5 before 5.15.15): the JPEG saved");
    if (!whole)
        EXPECT_TRUE(
            E2eSession::waitUntil([&] { return errors.all().filter("lossy").size() == 1; }, 5s))
            << qPrintable(errors.all().join('\n'));
}

} // namespace
} // namespace velamo::test
