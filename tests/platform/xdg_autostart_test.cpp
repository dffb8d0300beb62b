#include "platform/xdg/autostart.h"
#include "raster/error.h"

#include "support/scoped_env.h"
#include "support/unprivileged.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo {
namespace {

using test::ScopedEnv;

// A file that cannot be opened gives the marker text, so a missing file never compares equal to an
// expected empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first and replaces former content. The bytes are on disk on return,
// because the QFile closes at the end of the scope. A failed ASSERT leaves only this helper; the
// calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Both strings are UTF-8; the expected value includes the "-hd" argument that each case is run
// with.
struct ExecCase {
    const char* program;
    const char* exec; // the Exec value, before the file's own escapes
};

TEST(DesktopExecLine, QuotesProgramAndEscapesSpecialCharacters) {
    // The program is quoted even when nothing in it needs it. Inside the quotes a backslash goes
    // before the double quote, backtick, dollar and backslash, while a percent sign is doubled
    // because a single one starts a field code. The letter e is spelled \x65 because a plain e
    // would be read as one more digit of the hex escape before it.
    const ExecCase cases[] = {
        {"/usr/bin/velamo", "\"/usr/bin/velamo\" -hd"},
        {"/opt/My Apps/velamo", "\"/opt/My Apps/velamo\" -hd"},
        {"/a\"b/velamo", "\"/a\\\"b/velamo\" -hd"},
        {"/a`b/velamo", "\"/a\\`b/velamo\" -hd"},
        {"/a$HOME/velamo", "\"/a\\$HOME/velamo\" -hd"},
        {"/a\\b/velamo", "\"/a\\\\b/velamo\" -hd"},
        {"/100%/velamo", "\"/100%%/velamo\" -hd"},
        {"/t\xc3\xbcrk\xc3\xa7\x65/velamo", "\"/t\xc3\xbcrk\xc3\xa7\x65/velamo\" -hd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecLine(QString::fromUtf8(c.program), {"-hd"}), QString::fromUtf8(c.exec))
            << c.program;
}

TEST(DesktopExecLine, QuotesArgumentsOnlyWhenNeeded) {
    // An empty argument has to be written as a pair of quotes or it would vanish when the line is
    // split. A percent sign is doubled but needs no quotes, while the dollar needs both quotes and
    // a backslash.
    EXPECT_EQ(desktopExecLine("/p", {"-hd", "a b", "", "50%", "x$y"}),
              "\"/p\" -hd \"a b\" \"\" 50%% \"x\\$y\"");
}

TEST(DesktopEntry, PathsRoundTripThroughTheFile) {
    // The newline is the hardest of these: written raw it would end the Exec line early. The last
    // path holds what looks like a field code and must come back as plain text.
    const char* programs[] = {
        "/usr/bin/velamo", "/opt/My Apps/velamo", "/a\"b/v",        "/a`b$c/v",
        "/back\\slash/v",  "/100% sure/v",        "/two  spaces/v", "/new\nline/v",
        "/tab\there/v",    "/\xc3\xa7\xc4\xb1/v", "/%f/v"};
    for (const char* p : programs) {
        const QString program = QString::fromUtf8(p);
        // Two layers are added here, the quoting of the command line and then the string escapes
        // of the file. The next two calls take them off in reverse order.
        const QByteArray file = desktopEntryFile(desktopExecLine(program, {"-hd"}));
        const QString exec = desktopEntryCommand(file);
        ASSERT_FALSE(exec.isEmpty()) << p;
        // A broken quoting would give no list at all, which also fails this comparison.
        EXPECT_EQ(splitDesktopExec(exec), (QStringList{program, "-hd"})) << p;
    }
}

TEST(DesktopEntry, FileIsCompleteAndEscapesBackslashTwice) {
    // One backslash in the path becomes two by quoting and four by the file's string escapes,
    // which the literal below spells as eight.
    const QByteArray file = desktopEntryFile(desktopExecLine("/a\\b", {"-hd"}));
    EXPECT_EQ(file, QByteArray("[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Velamo\n"
                               "Exec=\"/a\\\\\\\\b\" -hd\n"
                               "Terminal=false\n"
                               "X-GNOME-Autostart-enabled=true\n"));
}

// The command is the Exec value with the file's string escapes undone but its quoting kept; an
// empty one means the entry does not count.
struct EntryCase {
    const char* name;
    const char* file;
    const char* command;
};

TEST(DesktopEntry, OnlyAUsableEntryGivesACommand) {
    // Blanks around the equals sign are dropped, but a blank written as \s belongs to the value
    // and stays. The entry group has to come first: a key or another group ahead of it spoils the
    // whole file, even when a complete group follows.
    const EntryCase cases[] = {
        {"complete", "[Desktop Entry]\nType=Application\nName=V\nExec=\"/v\" -hd\n", "\"/v\" -hd"},
        {"comments and blanks first", "# c\n\n[Desktop Entry]\nExec=/v\nType=Application\n", "/v"},
        {"crlf and blanks around =", "[Desktop Entry]\r\nType = Application\r\nExec = /v\r\n",
         "/v"},
        {"string escapes", "[Desktop Entry]\nType=Application\nExec=\\s/a\\\\b\n", " /a\\b"},
        {"enabled explicitly",
         "[Desktop Entry]\nType=Application\nExec=/v\nX-GNOME-Autostart-enabled=true\n", "/v"},
        {"localized key ignored", "[Desktop Entry]\nType=Application\nExec[tr]=/x\nExec=/v\n",
         "/v"},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=V\n", ""},
        {"empty Exec", "[Desktop Entry]\nType=Application\nExec=\n", ""},
        {"no Type", "[Desktop Entry]\nExec=/v\n", ""},
        {"wrong Type", "[Desktop Entry]\nType=Link\nExec=/v\n", ""},
        {"Type case matters", "[Desktop Entry]\nType=application\nExec=/v\n", ""},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=/v\nHidden=true\n", ""},
        {"disabled",
         "[Desktop Entry]\nType=Application\nExec=/v\nX-GNOME-Autostart-enabled=false\n", ""},
        {"Exec in a later group",
         "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/v\n", ""},
        {"another group first", "[Other]\nx=1\n[Desktop Entry]\nType=Application\nExec=/v\n", ""},
        {"key before any group", "Exec=/v\n[Desktop Entry]\nType=Application\nExec=/v\n", ""},
        {"not UTF-8", "[Desktop Entry]\nType=Application\nExec=/v\xff\n", ""},
        {"empty file", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopEntryCommand(c.file), QString::fromUtf8(c.command)) << c.name;
}

TEST(SplitDesktopExec, RejectsBrokenQuoting) {
    // In turn: a quote that is never closed, a backslash before a character that needs none, a
    // field code inside quotes, and a last quote that is escaped and so closes nothing.
    for (const char* exec : {"\"/v", "\"/a\\b\"", "\"/a%f\"", "\"/a\\\""})
        EXPECT_EQ(splitDesktopExec(exec), std::nullopt) << exec;
    // Runs of blanks count as one separator, and blanks at either end add no empty argument.
    EXPECT_EQ(splitDesktopExec("  /v   -hd "), (QStringList{"/v", "-hd"}));
}

TEST(XdgPaths, FollowTheEnvironmentAndIgnoreRelativeFolders) {
    {
        ScopedEnv home("XDG_CONFIG_HOME", "/cfg/home/");
        // The relative folder is passed over, not taken as the end of the list, so the second item
        // wins. The home folder above loses its trailing slash.
        ScopedEnv dirs("XDG_CONFIG_DIRS", "relative:/first:/second");
        EXPECT_EQ(xdgConfigHome(), "/cfg/home");
        EXPECT_EQ(xdgFirstConfigDir(), "/first");
    }
    {
        // A relative value counts like an unset one, and an empty list falls back to the standard
        // system folder.
        ScopedEnv home("XDG_CONFIG_HOME", "relative");
        ScopedEnv dirs("XDG_CONFIG_DIRS", "");
        EXPECT_EQ(xdgConfigHome(), QDir::homePath() + "/.config");
        EXPECT_EQ(xdgFirstConfigDir(), "/etc/xdg");
    }
}

// Every test gets a fixture of its own and with it a fresh temporary folder, so no entry carries
// over. The machine and user folders do not exist until a test or the code makes them.
class XdgAutostartTest : public testing::Test {
  protected:
    QString machine() const { return dir.filePath("etc-xdg"); }
    QString user() const { return dir.filePath("config"); }
    QString machineEntry() const { return machine() + "/autostart/org.velamo.Velamo.desktop"; }
    // It has the same file name as the machine entry. By the autostart rules the user's file then
    // stands in for the machine's, which is what lets a user's entry mask it.
    QString userEntry() const { return user() + "/autostart/org.velamo.Velamo.desktop"; }
    // A folder that can never be made: its parent is a regular file (binds root too).
    QString blocked() {
        // Further calls only write the same byte again, so a test may ask for this path several
        // times.
        writeAll(dir.filePath("file"), "x");
        return dir.filePath("file/etc-xdg");
    }
    QTemporaryDir dir;
};

TEST_F(XdgAutostartTest, MachineFolder_WriteReadRemove) {
    XdgAutostart a(machine(), user());
    ASSERT_TRUE(a.open());
    EXPECT_EQ(a.entryPath(), machineEntry());
    EXPECT_TRUE(QFileInfo(machine() + "/autostart").isDir()); // created by open
    // Opening makes the folder but no entry, so the autostart still reads as off.
    EXPECT_EQ(a.command(), "");

    a.write("/opt/My Apps/velamo", {"-hd"});
    EXPECT_EQ(a.command(), "\"/opt/My Apps/velamo\" -hd");
    EXPECT_FALSE(QFile::exists(userEntry()));

    a.remove();
    EXPECT_FALSE(QFile::exists(machineEntry()));
    EXPECT_EQ(a.command(), "");
    EXPECT_NO_THROW(a.remove()); // already gone
}

// An entry written under the name earlier versions used still starts the program: it reads
// as on, and writing or removing the entry leaves none of it behind.
TEST_F(XdgAutostartTest, AnEntryUnderTheOldNameCountsAndGoesWithOurs) {
    const QByteArray old = desktopEntryFile("\"/usr/bin/velamo\" -hd");
    struct Case {
        bool machineWritable;
        bool thenWrite; // else remove
    };
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.machineWritable << c.thenWrite);
        QTemporaryDir root;
        const QString machineDir = c.machineWritable ? root.filePath("etc-xdg") : [&] {
            writeAll(root.filePath("file"), "x");
            return root.filePath("file/etc-xdg");
        }();
        const QString userDir = root.filePath("config");
        const QString oldEntry =
            (c.machineWritable ? machineDir : userDir) + "/autostart/velamo.desktop";
        writeAll(oldEntry, old);
        XdgAutostart a(machineDir, userDir);
        ASSERT_TRUE(a.open());
        EXPECT_EQ(a.command(), "\"/usr/bin/velamo\" -hd");
        if (c.thenWrite) {
            a.write("/opt/velamo", {"-hd"});
            EXPECT_EQ(a.command(), "\"/opt/velamo\" -hd");
        } else {
            a.remove();
            EXPECT_EQ(a.command(), "");
        }
        EXPECT_FALSE(QFile::exists(oldEntry));
    }
}

TEST_F(XdgAutostartTest, WriteReplacesAnEntryNamingAnotherPath) {
    writeAll(machineEntry(), desktopEntryFile("\"/old/velamo\" -hd"));
    XdgAutostart a(machine(), user());
    ASSERT_TRUE(a.open());
    EXPECT_EQ(a.command(), "\"/old/velamo\" -hd");
    a.write("/new/velamo", {"-hd"});
    EXPECT_EQ(a.command(), "\"/new/velamo\" -hd");
}

TEST_F(XdgAutostartTest, MachineFolderUnmakeable_UsesTheUsersEntry) {
    XdgAutostart a(blocked(), user());
    ASSERT_TRUE(a.open());
    EXPECT_EQ(a.entryPath(), userEntry());
    a.write("/v", {"-hd"});
    EXPECT_EQ(readAll(userEntry()), desktopEntryFile("\"/v\" -hd"));
    EXPECT_EQ(XdgAutostart(blocked(), user()).command(), ""); // not opened yet
    // A second object finds what the first one wrote, so the state lives in the file and not in
    // the object.
    XdgAutostart again(blocked(), user());
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.command(), "\"/v\" -hd");
    again.remove();
    EXPECT_FALSE(QFile::exists(userEntry()));
}

TEST_F(XdgAutostartTest, MachineFolderReadOnly_UsesTheUsersEntryAndMasksTheMachineOne) {
    // This has to happen while the folder can still be written.
    writeAll(machineEntry(), desktopEntryFile("\"/usr/bin/velamo\" -hd"));
    const QString folder = machine() + "/autostart";
    // Root passes over permission bits, so a read-only folder would prove nothing there.
    test::runAsUnprivileged({dir.path()}, [&] {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
        // Checks the premise: if the folder were still writable, the machine entry would be used
        // and the rest would test the wrong case.
        ASSERT_NE(::access(QFile::encodeName(folder).constData(), W_OK), 0);
        XdgAutostart a(machine(), user());
        ASSERT_TRUE(a.open());
        EXPECT_EQ(a.entryPath(), userEntry());
        // The path is where a write would go, while the command comes from the machine entry as
        // long as the user has none.
        EXPECT_EQ(a.command(), "\"/usr/bin/velamo\" -hd"); // what the session would start

        // The machine entry cannot be deleted here, so removing writes a user's entry marked as
        // hidden, which turns the machine's off for this user.
        a.remove();
        EXPECT_EQ(a.command(), "");
        EXPECT_TRUE(readAll(userEntry()).contains("Hidden=true\n"));
        // Writing has to drop the hidden mark again, or the entry would stay off.
        a.write("/home/me/velamo", {"-hd"});
        EXPECT_EQ(a.command(), "\"/home/me/velamo\" -hd");
        EXPECT_EQ(readAll(machineEntry()), desktopEntryFile("\"/usr/bin/velamo\" -hd"));
        // Write permission comes back so that the temporary folder can be deleted.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    });
}

TEST_F(XdgAutostartTest, NoFolderUsable_OpenFailsAndNothingIsWritten) {
    // The user's folder is blocked in the same way as the machine's, by a regular file where a
    // folder is needed.
    writeAll(user() + "/autostart", "a file where the folder should be");
    XdgAutostart a(blocked(), user());
    EXPECT_FALSE(a.open());
    EXPECT_EQ(a.command(), "");
    // After a failed open, writing and removing do nothing and raise nothing.
    EXPECT_NO_THROW(a.write("/v", {"-hd"}));
    EXPECT_NO_THROW(a.remove());
    EXPECT_EQ(readAll(user() + "/autostart"), QByteArray("a file where the folder should be"));
}

TEST_F(XdgAutostartTest, EntryCannotBeStored_RaisesFailedToSetData) {
    // The inner folder keeps the outer one from being empty, so even a call that deletes empty
    // folders cannot clear the way.
    ASSERT_TRUE(QDir().mkpath(machineEntry() + "/inner")); // a folder in the entry's place
    XdgAutostart a(machine(), user());
    ASSERT_TRUE(a.open());
    EXPECT_EQ(a.command(), ""); // unreadable: off, no error
    // The first pass writes and the second removes; each has to raise the same error.
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0)
                a.write("/v", {"-hd"});
            else
                a.remove();
            ADD_FAILURE() << "no error in step " << step;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Failed to set data for 'Velamo'");
        }
    }
    EXPECT_TRUE(QFileInfo(machineEntry() + "/inner").isDir());
}

// A write that fails half-way (past the file size limit, which binds root too) keeps the old
// entry whole.
TEST_F(XdgAutostartTest, WriteFailingMidway_KeepsTheOldEntry) {
    const QByteArray old = desktopEntryFile("\"/old/velamo\" -hd");
    writeAll(machineEntry(), old);
    XdgAutostart a(machine(), user());
    ASSERT_TRUE(a.open());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises this signal, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The first two lines of an entry take 33 bytes and the third ends at 45, so the limit falls
    // inside the Name line. Only the soft limit changes, so it can be raised again without
    // privileges.
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        a.write("/a/much/longer/path/than/before/velamo", {"-hd"});
    } catch (const Error& e) {
        message = e.message();
    }
    // Both settings go back before any check, because the limit holds for every file the process
    // writes. The limit goes first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, "Failed to set data for 'Velamo'");
    EXPECT_EQ(readAll(machineEntry()), old);
    // Hidden files are listed too, so a partly written temporary file would show up even with a
    // leading dot in its name.
    EXPECT_EQ(QDir(machine() + "/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList{"org.velamo.Velamo.desktop"});
}

TEST_F(XdgAutostartTest, UnreadableEntries_CountAsOff) {
    // The last one starts with a zero byte, so its length is given; otherwise the text would end
    // before its first character.
    const QByteArray files[] = {
        "[Desktop Entry]\nType=Application\nExec=/v\xfe\n", "[Desktop Entry]\nType=Link\nExec=/v\n",
        "[Desktop Entry]\nType=Application\n", QByteArray("\x00\x01garbage", 9)};
    for (const QByteArray& bytes : files) {
        writeAll(machineEntry(), bytes);
        XdgAutostart a(machine(), user());
        ASSERT_TRUE(a.open());
        EXPECT_EQ(a.command(), "") << bytes.constData();
    }
}

// Before: a FIFO at the entry's name hung the start in open() for ever.
TEST_F(XdgAutostartTest, EntriesThatAreNoPlainFiles_CountAsOffAtOnce) {
    ASSERT_TRUE(QDir().mkpath(machine() + "/autostart"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(machineEntry()).constData(), 0600), 0);
    {
        XdgAutostart a(machine(), user());
        ASSERT_TRUE(a.open());
        EXPECT_EQ(a.command(), "");
    }
    ASSERT_TRUE(QFile::remove(machineEntry()));
    // The link leads to a device without an end, so reading it whole would never finish. The FIFO
    // had to go first, as a link cannot be made over an existing name.
    ASSERT_TRUE(QFile::link("/dev/zero", machineEntry()));
    XdgAutostart a(machine(), user());
    ASSERT_TRUE(a.open());
    EXPECT_EQ(a.command(), "");
}

TEST_F(XdgAutostartTest, DefaultFolders_ComeFromTheEnvironment) {
    ScopedEnv home("XDG_CONFIG_HOME", user().toUtf8());
    // The machine folder comes first in the list, so the entry must land there and not in the
    // user's folder.
    ScopedEnv dirs("XDG_CONFIG_DIRS", (machine() + ":/nowhere").toUtf8());
    const auto a = createAutostart();
    ASSERT_TRUE(a->open());
    a->write("/v", {"-hd"});
    EXPECT_TRUE(QFile::exists(machineEntry()));
}

} // namespace
} // namespace velamo
