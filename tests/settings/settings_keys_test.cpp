#include "settings/settings_keys.h"
#include "settings_env.h"

#include "raster/error.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::readFile;
using test::SettingsEnv;
using test::writeFile;

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    SettingsEnv env;
    EXPECT_EQ(settingsFilePath(), env.ini());
}

struct StoredCase {
    const char* name;
    const char* file; // nullptr: no file
    Settings expected;
};

TEST(ReadSettings, StoredTextGivesValuesOrDefaults) {
    const StoredCase cases[] = {
        {"no file", nullptr, {false, false, AutoSaveFormat::Jpg}},
        {"no section",
         "[Other]\nautoSave=1\neFlNm=1\nautoSaveType=1\n",
         {false, false, AutoSaveFormat::Jpg}},
        {"all set",
         "[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=1\n",
         {true, true, AutoSaveFormat::Bmp}},
        {"zeros",
         "[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=0\n",
         {false, false, AutoSaveFormat::Jpg}},
        {"five is true", "[Velamo]\nautoSave=5\n", {true, false, AutoSaveFormat::Jpg}},
        {"hex",
         "[Velamo]\nautoSave=0x10\neFlNm=0X1f\nautoSaveType=0x1\n",
         {true, true, AutoSaveFormat::Bmp}},
        {"minus one",
         "[Velamo]\nautoSave=-1\nautoSaveType=-1\n",
         {true, false, AutoSaveFormat::None}},
        {"words",
         "[Velamo]\nautoSave=yes\neFlNm=true\nautoSaveType=BMP\n",
         {false, false, AutoSaveFormat::Jpg}},
        {"empty values",
         "[Velamo]\nautoSave=\neFlNm=\nautoSaveType=\n",
         {false, false, AutoSaveFormat::Jpg}},
        {"png", "[Velamo]\nautoSaveType=2\n", {false, false, AutoSaveFormat::Png}},
        {"out of the list", "[Velamo]\nautoSaveType=3\n", {false, false, AutoSaveFormat::None}},
        {"junk",
         "[Velamo]\nautoSave=1x\neFlNm=0x\nautoSaveType=9999999999\n",
         {false, false, AutoSaveFormat::Jpg}},
        {"case of names",
         "[VELAMO]\nAUTOSAVE=1\neflnm=1\nAutoSaveType=1\n",
         {true, true, AutoSaveFormat::Bmp}},
    };
    for (const auto& c : cases) {
        SettingsEnv env;
        if (c.file) {
            ASSERT_TRUE(writeFile(env.ini(), c.file));
        }
        const Settings s = readSettings(env.ini());
        EXPECT_EQ(s.autoSave, c.expected.autoSave) << c.name;
        EXPECT_EQ(s.askFileName, c.expected.askFileName) << c.name;
        EXPECT_EQ(s.autoSaveType, c.expected.autoSaveType) << c.name;
    }
}

TEST(WriteSettings, RewritesTheThreeKeysAndKeepsTheRest) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "; mine\n[Other]\nautoSave=1\n\n[velamo]\nAutoSave=0x1\n"
                                     "extra=keep\neFlNm=junk\n\n[Tail]\nx=y\n"));
    writeSettings(env.ini(), {false, true, AutoSaveFormat::None});
    EXPECT_EQ(readFile(env.ini()), QByteArray("; mine\n[Other]\nautoSave=1\n\n[velamo]\n"
                                              "AutoSave=0\nextra=keep\neFlNm=1\n"
                                              "autoSaveType=-1\n\n[Tail]\nx=y\n"));
}

TEST(KeepClipboardKey, AbsentIsOffAndStaysAbsentUntilSet) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "[Velamo]\nautoSave=1\n"));
    Settings settings = readSettings(env.ini());
    EXPECT_FALSE(settings.keepClipboard);
    writeSettings(env.ini(), settings);
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=0\n"));

    settings.keepClipboard = true;
    writeSettings(env.ini(), settings);
    EXPECT_TRUE(readSettings(env.ini()).keepClipboard);
    // Once stored, turning it off is stored too.
    settings.keepClipboard = false;
    writeSettings(env.ini(), settings);
    EXPECT_EQ(readFile(env.ini()),
              QByteArray("[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=0\nkeepClipboard=0\n"));
    EXPECT_FALSE(readSettings(env.ini()).keepClipboard);
}

TEST(WriteSettings, CreatesFolderAndFile) {
    SettingsEnv env;
    writeSettings(env.ini(), {true, false, AutoSaveFormat::Bmp});
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=1\n"));
    const Settings back = readSettings(env.ini());
    EXPECT_TRUE(back.autoSave);
    EXPECT_FALSE(back.askFileName);
    EXPECT_EQ(back.autoSaveType, AutoSaveFormat::Bmp);
}

TEST(SaveFolderKey, WrittenQuotedOnceChosenAndReadBackWithItsBlanks) {
    SettingsEnv env;
    Settings settings;
    settings.saveFolder = QStringLiteral(" /srv/Resimler \"eski\" ");
    writeSettings(env.ini(), settings);
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=0\n"
                                              "autoSaveFolder=\" /srv/Resimler \"eski\" \"\n"));
    EXPECT_EQ(readSettings(env.ini()).saveFolder, settings.saveFolder);
    // Emptied again: the stored key is emptied rather than left naming the old folder.
    settings.saveFolder.clear();
    writeSettings(env.ini(), settings);
    EXPECT_EQ(readSettings(env.ini()).saveFolder, QString());
    EXPECT_TRUE(readFile(env.ini()).contains("autoSaveFolder=\"\"\n"));
}

TEST(SaveFolderKey, ALineBreakInTheNameIsRefusedAndTheFileKept) {
    SettingsEnv env;
    ASSERT_TRUE(writeFile(env.ini(), "[Velamo]\nautoSave=1\n"));
    Settings settings;
    settings.saveFolder = QStringLiteral("/tmp/a\nautoSave=0");
    EXPECT_THROW(writeSettings(env.ini(), settings), Error);
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\n"));
}

TEST(WriteSettings, FailureRaisesUnableToWriteAndKeepsTheFile) {
    SettingsEnv env;
    env.expectFolderAtTheFileKept([&] {
        writeSettings(env.ini(), {true, true, AutoSaveFormat::Bmp});
    });
}

} // namespace
} // namespace velamo
