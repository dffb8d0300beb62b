#include "capture/auto_save_name.h"
#include "capture/save_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace velamo {
namespace {

TEST(AutoSaveName, FileNameChars_DigitsThenKeyboardRowsWithIAfterL) {
    // The order matters as much as the content: a draw is an index into this table, so moving one
    // character changes the names.
    const std::string table(fileNameChars.begin(), fileNameChars.end());
    EXPECT_EQ(table, "0123456789qwertyuopasdfghjklizxcvbnm");
    EXPECT_EQ(std::set<char>(table.begin(), table.end()).size(), 36u);
}

TEST(AutoSaveName, Generator_AdvancesStateThenTakesUpperBits) {
    RandomGenerator random;
    struct Step {
        std::uint32_t state;
        int index;
    };
    // The state becomes state * 134775813 + 1 in 32 bits, and the index is state * 36 / 2^32
    // rounded down. From 0 it goes to 1, then to 134775814, where 36 times that is about 1.13 *
    // 2^32, giving 1. Through the table, the indexes 0, 1, 30 and 7 spell "01x7", the start of the
    // first name.
    const Step steps[] = {{1u, 0}, {134775814u, 1}, {3698175007u, 30}, {870078620u, 7}};
    for (const Step& step : steps) {
        EXPECT_EQ(random.next(36), step.index);
        EXPECT_EQ(random.state(), step.state);
    }
}

TEST(AutoSaveName, Generator_HighestStateGivesTheLastIndexesNotPastThem) {
    RandomGenerator thirtySix(0xFFFFFFFFu);
    // 0xF7F77BFC is about 0.9686 of 2^32, so 36 gives 34.87 and 10 gives 9.69, cut to 34 and 9.
    // The result stays below the limit because the state stays below 2^32.
    EXPECT_EQ(thirtySix.next(36), 34); // state becomes 0xF7F77BFC
    EXPECT_EQ(thirtySix.state(), 0xF7F77BFCu);
    RandomGenerator ten(0xFFFFFFFFu);
    EXPECT_EQ(ten.next(10), 9);
}

TEST(AutoSaveName, FirstThreeNamesAfterStart) {
    RandomGenerator random;
    EXPECT_EQ(drawAutoSaveName(random), "01x79hw5ry2");
    EXPECT_EQ(drawAutoSaveName(random), "o2x2qbrlwjx");
    EXPECT_EQ(drawAutoSaveName(random), "jw5wu8zqo5c");
}

TEST(AutoSaveName, Names_AreElevenDigitsOrLowerCaseLetters) {
    RandomGenerator random;
    const QRegularExpression pattern(QStringLiteral("^[0-9a-z]{11}$"));
    std::set<QChar> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString name = drawAutoSaveName(random);
        ASSERT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        seen.insert(name.begin(), name.end());
    }
    EXPECT_EQ(seen.size(), 36u); // every character is reachable
}

TEST(AutoSaveName, Extension_JpgOnlyForIndexZeroBmpFileOnlyForOnePngForTwo) {
    const struct {
        int index;
        const char* extension;
        ImageFileType type;
    } cases[] = {{0, ".jpg", ImageFileType::Jpeg},
                 {1, ".bmp", ImageFileType::Bmp},
                 {-1, ".bmp", ImageFileType::Jpeg},
                 {2, ".png", ImageFileType::Png},
                 {3, ".bmp", ImageFileType::Jpeg}};
    for (const auto& c : cases) {
        const AutoSaveFile file = autoSaveFile(autoSaveFormatOfIndex(c.index));
        EXPECT_EQ(file.extension, QLatin1StringView(c.extension)) << c.index;
        EXPECT_EQ(file.type, c.type) << c.index;
    }
}

// Every test gets an empty folder and a generator at its start, so the first name drawn is
// 01x79hw5ry2.
class MakeAutoSaveNameTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    void touch(const QString& name) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    RandomGenerator random;
};

TEST_F(MakeAutoSaveNameTest, FreeFolder_GivesFirstNameWithExtension) {
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Jpg, random), path("01x79hw5ry2.jpg"));
    RandomGenerator fresh;
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::None, fresh), path("01x79hw5ry2.bmp"));
}

TEST_F(MakeAutoSaveNameTest, ExistingFile_IsWalkedPastAfterElevenDraws) {
    touch("01x79hw5ry2.bmp");
    touch("o2x2qbrlwjx.bmp");
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Bmp, random), path("jw5wu8zqo5c.bmp"));
    RandomGenerator expected;
    for (int i = 0; i < 33; ++i)
        expected.next(36);
    EXPECT_EQ(random.state(), expected.state());
}

TEST_F(MakeAutoSaveNameTest, FileWithTheOtherExtension_DoesNotCount) {
    touch("01x79hw5ry2.bmp");
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Jpg, random), path("01x79hw5ry2.jpg"));
}

TEST_F(MakeAutoSaveNameTest, FolderOfThatName_DoesNotCount) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("01x79hw5ry2.jpg"));
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Jpg, random), path("01x79hw5ry2.jpg"));
}

TEST_F(MakeAutoSaveNameTest, DanglingLink_CountsAsTaken) {
    ASSERT_TRUE(QFile::link(path("nowhere"), path("01x79hw5ry2.jpg")));
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Jpg, random), path("o2x2qbrlwjx.jpg"));
}

TEST_F(MakeAutoSaveNameTest, NextCallContinuesTheSequence) {
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Jpg, random), path("01x79hw5ry2.jpg"));
    EXPECT_EQ(MakeAutoSaveName(dir.path(), AutoSaveFormat::Bmp, random), path("o2x2qbrlwjx.bmp"));
}

} // namespace
} // namespace velamo
