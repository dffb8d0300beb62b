#include "settings/frm_fayarlar.h"
#include "settings/settings_store.h"
#include "settings_env.h"
#include "support/settings_controls.h"

#include "platform/xdg/autostart.h"
#include "raster/error.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace velamo {
namespace {

using test::controlsOf;

using test::readFile;
using test::SettingsEnv;
using test::writeFile;

// Closes the modal dialog once its loop runs, after `act` has changed it.
void closeModalSoon(std::function<void(Tfayarlar&)> act = {}, int tries = 100) {
    // The timer fires only when an event loop runs, which is normally the one inside Edit(). If no
    // Tfayarlar is modal yet, it queues itself again, up to 100 more times, then gives up. One
    // call closes one showing, so each Edit() needs its own. The action is captured by value
    // because this function has returned by the time it runs.
    QTimer::singleShot(0, [act, tries] {
        auto* dlg = qobject_cast<Tfayarlar*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (tries > 0)
                closeModalSoon(act, tries - 1);
            return;
        }
        if (act)
            act(*dlg);
        dlg->close();
    });
}

// The dialog's round as the program runs it: edited from the settings it holds, then stored.
void editAndStore(Tfayarlar& dlg, Settings& held) {
    held = dlg.edit(held);
    storeSettings(held);
}

// The full text of an autostart entry that starts the program with -hd, used both to plant entries
// and to check written ones.
QByteArray entryFor(const QString& program) {
    return desktopEntryFile(desktopExecLine(program, {"-hd"}));
}

// A settings file and the states Load() must draw from it. An index of -1 means no item is chosen.
struct LoadCase {
    const char* name;
    const char* file; // nullptr: no settings file
    bool chk2, chk3;
    int index;
};

TEST(FayarlarLoad, StoredTextGivesControlStates) {
    const LoadCase cases[] = {
        {"missing file", nullptr, false, false, 0},
        {"ones", "[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=1\n", true, true, 1},
        {"zeros", "[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=0\n", false, false, 0},
        {"five", "[Velamo]\nautoSave=5\neFlNm=5\n", true, true, 0},
        {"hex", "[Velamo]\nautoSave=0x10\neFlNm=0X1f\n", true, true, 0},
        {"minus one", "[Velamo]\nautoSave=-1\neFlNm=-1\n", true, true, 0},
        {"words", "[Velamo]\nautoSave=yes\neFlNm=on\nautoSaveType=BMP\n", false, false, 0},
        {"empty values", "[Velamo]\nautoSave=\neFlNm=\nautoSaveType=\n", false, false, 0},
        {"prompt without auto-save", "[Velamo]\nautoSave=0\neFlNm=1\n", false, false, 0},
        {"type two (PNG)", "[Velamo]\nautoSaveType=2\n", false, false, 2},
        {"type three", "[Velamo]\nautoSaveType=3\n", false, false, -1},
        {"type minus one", "[Velamo]\nautoSaveType=-1\n", false, false, -1},
        {"type junk", "[Velamo]\nautoSaveType=1.0\n", false, false, 0},
    };
    for (const auto& c : cases) {
        SettingsEnv env;
        if (c.file) {
            ASSERT_TRUE(writeFile(env.ini(), c.file));
        }
        const Settings held = loadSettings();
        EXPECT_EQ(held.autoSave, c.chk2) << c.name;
        EXPECT_EQ(held.askFileName, c.chk3) << c.name;
        EXPECT_EQ(indexOfAutoSaveFormat(held.autoSaveType), c.index) << c.name;
        EXPECT_FALSE(held.startWithSession) << c.name;
        // The dialog shows them so.
        Tfayarlar dlg;
        closeModalSoon([&](Tfayarlar& d) {
            EXPECT_EQ(controlsOf(d).chk2->isChecked(), c.chk2) << c.name;
            EXPECT_EQ(controlsOf(d).chk3->isChecked(), c.chk3) << c.name;
            EXPECT_EQ(controlsOf(d).ComboBox1->currentIndex(), c.index) << c.name;
            EXPECT_FALSE(controlsOf(d).chk1->isChecked()) << c.name;
        });
        EXPECT_EQ(dlg.edit(held), held) << c.name;
        EXPECT_EQ(readFile(env.ini()), c.file ? QByteArray(c.file) : "<missing>") << c.name;
    }
}

TEST(FayarlarLoad, CleanSystemShowsChk3Disabled) {
    SettingsEnv env;
    Tfayarlar dlg;
    closeModalSoon([](Tfayarlar& d) {
        EXPECT_FALSE(controlsOf(d).chk3->isEnabled());
        EXPECT_EQ(controlsOf(d).ComboBox1->currentText(), "JPG");
    });
    dlg.edit(loadSettings());
}

struct EntryCase {
    const char* name;
    QByteArray entry; // empty: none
    bool checked;
};

TEST(FayarlarLoad, AutostartEntryGivesChk1) {
    const EntryCase cases[] = {
        {"none", {}, false},
        {"this program", entryFor(QCoreApplication::applicationFilePath()), true},
        {"another path", entryFor("/elsewhere/velamo"), true},
        {"not UTF-8", "[Desktop Entry]\nType=Application\nExec=/v\xff\n", false},
        {"no Exec", "[Desktop Entry]\nType=Application\n", false},
        {"wrong type", "[Desktop Entry]\nType=Link\nExec=/v\n", false},
    };
    for (const auto& c : cases) {
        SettingsEnv env;
        if (!c.entry.isEmpty()) {
            ASSERT_TRUE(writeFile(env.machineEntry(), c.entry));
        }
        Settings held;
        EXPECT_NO_THROW(held = loadSettings()) << c.name;
        EXPECT_EQ(held.startWithSession, c.checked) << c.name;
    }
}

TEST(FayarlarLoad, UnreadableEntryCountsAsOff) {
    SettingsEnv env;
    ASSERT_TRUE(QDir().mkpath(env.machineEntry())); // a folder in the entry's place
    Settings held;
    EXPECT_NO_THROW(held = loadSettings());
    EXPECT_FALSE(held.startWithSession);
}

TEST(FayarlarEdit, UntouchedDialogRewritesKeysAndKeepsTheRest) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "; mine\r\n[Other]\r\nautoSave=1\r\n\r\n[velamo]\r\n"
                                     "AutoSave=0\r\nextra=keep\r\neFlNm=1\r\n"));
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon();
    editAndStore(dlg, held);
    EXPECT_EQ(readFile(env.ini()), QByteArray("; mine\r\n[Other]\r\nautoSave=1\r\n\r\n[velamo]\r\n"
                                              "AutoSave=0\r\nextra=keep\r\neFlNm=0\r\n"
                                              "autoSaveType=0\r\n"));
    EXPECT_FALSE(QFile::exists(env.machineEntry()));
}

TEST(FayarlarEdit, ChoicesMadeInTheDialogAreStored) {
    SettingsEnv env;
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon([](Tfayarlar& d) {
        controlsOf(d).chk2->click();
        controlsOf(d).chk3->click();
        controlsOf(d).ComboBox1->setCurrentIndex(1);
    });
    editAndStore(dlg, held);
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=1\n"));
}

// The clipboard's check box below the specified controls: shows the stored key, and is
// stored once checked; a file that never had the key gets none while it stays off.
TEST(FayarlarEdit, ClipboardBoxShowsAndStoresItsKey) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "[Velamo]\nkeepClipboard=1\n"));
    Tfayarlar dlg;
    Settings held = loadSettings();
    EXPECT_TRUE(held.keepClipboard);
    bool shown = false;
    closeModalSoon([&](Tfayarlar& d) {
        auto* box = d.findChild<QCheckBox*>("chk4");
        ASSERT_TRUE(box);
        shown = box->isChecked();
        box->click();
    });
    editAndStore(dlg, held);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(held.keepClipboard);
    EXPECT_EQ(readFile(env.ini()),
              QByteArray("[Velamo]\nkeepClipboard=0\nautoSave=0\neFlNm=0\nautoSaveType=0\n"));
}

TEST(FayarlarEdit, NoSelectionIsStoredAsMinusOne) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=7\n"));
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon();
    editAndStore(dlg, held);
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=-1\n"));
}

TEST(FayarlarEdit, Chk1WritesThisProgramsEntryAndUncheckingDeletesIt) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.machineEntry(), entryFor("/old place/velamo")));
    Tfayarlar dlg;
    Settings held = loadSettings();
    ASSERT_TRUE(held.startWithSession);
    closeModalSoon();
    editAndStore(dlg, held);
    const QString exec = desktopEntryCommand(readFile(env.machineEntry()));
    EXPECT_EQ(splitDesktopExec(exec),
              (QStringList{QCoreApplication::applicationFilePath(), "-hd"}));

    closeModalSoon([](Tfayarlar& d) { controlsOf(d).chk1->click(); });
    editAndStore(dlg, held);
    EXPECT_FALSE(QFile::exists(env.machineEntry()));
    EXPECT_TRUE(QFile::exists(env.ini()));
}

TEST(FayarlarEdit, MachineFolderBlocked_UsesTheUsersEntryBothWays) {
    SettingsEnv env;
    env.blockMachineFolder();
    {
        Tfayarlar dlg;
        Settings held = loadSettings();
        closeModalSoon([](Tfayarlar& d) { controlsOf(d).chk1->click(); });
        editAndStore(dlg, held);
    }
    EXPECT_EQ(readFile(env.userEntry()), entryFor(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(loadSettings().startWithSession);
}

TEST(FayarlarEdit, NoAutostartFolderUsable_SkipsTheEntrySilently) {
    SettingsEnv env;
    env.blockMachineFolder();
    ASSERT_TRUE(writeFile(env.path("config/autostart"), "a file, not a folder"));
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon([](Tfayarlar& d) { controlsOf(d).chk1->click(); });
    EXPECT_NO_THROW(editAndStore(dlg, held));
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=0\n"));
    EXPECT_EQ(readFile(env.path("config/autostart")), QByteArray("a file, not a folder"));
}

TEST(FayarlarEdit, AutostartWriteFails_RaisesAndLeavesSettingsFile) {
    SettingsEnv env;
    const QByteArray before = "[Velamo]\nautoSave=0\n";
    ASSERT_TRUE(writeFile(env.ini(), before));
    ASSERT_TRUE(QDir().mkpath(env.machineEntry() + "/inner"));
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon([](Tfayarlar& d) {
        controlsOf(d).chk1->click();
        controlsOf(d).chk2->click();
    });
    try {
        editAndStore(dlg, held);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Failed to set data for 'Velamo'");
    }
    EXPECT_EQ(readFile(env.ini()), before);
}

TEST(FayarlarEdit, SettingsWriteFails_RaisesUnableToWriteWithThePath) {
    SettingsEnv env;
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon([](Tfayarlar& d) { controlsOf(d).chk1->click(); });
    env.expectFolderAtTheFileKept([&] { editAndStore(dlg, held); });
    EXPECT_TRUE(QFile::exists(env.machineEntry())); // the entry comes first
}

TEST(FayarlarEdit, StateIsKeptBetweenShowings) {
    SettingsEnv env;
    Tfayarlar dlg;
    Settings held = loadSettings();
    closeModalSoon([](Tfayarlar& d) { controlsOf(d).chk2->click(); });
    editAndStore(dlg, held);
    bool seen = false;
    closeModalSoon([&seen](Tfayarlar& d) {
        seen = controlsOf(d).chk2->isChecked() && controlsOf(d).chk3->isEnabled();
    });
    editAndStore(dlg, held);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace
} // namespace velamo
