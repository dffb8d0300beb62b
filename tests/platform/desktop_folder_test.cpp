#include "platform/desktop_folder.h"
#include "raster/error.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velamo {
namespace {

// A failed ASSERT_TRUE returns from this helper and not from the test that called it, which then
// goes on without the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(DesktopFolder, ExistingDesktop_IsUsedWithoutTrailingSlash) {
    QTemporaryDir dir;
    const QString desktop = dir.path() + "/Desktop";
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(desktopFolderFrom(desktop + "/", dir.path()), desktop);
}

TEST(DesktopFolder, MissingDesktop_IsCreated) {
    QTemporaryDir dir;
    // The parent "a" is missing too, so the whole path has to be made, here with a non-ASCII name.
    const QString desktop = dir.path() + "/a/Masaüstü";
    EXPECT_EQ(desktopFolderFrom(desktop, dir.path()), desktop);
    EXPECT_TRUE(QFileInfo(desktop).isDir());
}

TEST(DesktopFolder, UncreatableDesktop_FallsBackToHome) {
    QTemporaryDir dir;
    // A plain file where a parent folder should be: no one can create the desktop there.
    writeFile(dir.path() + "/blocker", "x");
    EXPECT_EQ(desktopFolderFrom(dir.path() + "/blocker/Desktop", dir.path()), dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/blocker/Desktop"));
}

TEST(DesktopFolder, DesktopThatIsAFile_FallsBackToHome) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/Desktop", "not a folder");
    EXPECT_EQ(desktopFolderFrom(dir.path() + "/Desktop", dir.path()), dir.path());
}

TEST(DesktopFolder, EmptyDesktop_UsesHome) {
    QTemporaryDir dir;
    EXPECT_EQ(desktopFolderFrom(QString(), dir.path()), dir.path());
}

TEST(DesktopFolder, NeitherUsable_ThrowsRatherThanUsingTheRoot) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/blocker", "x");
    const QString desktop = dir.path() + "/blocker/Desktop";
    // Three unusable homes: the root, an empty path and a plain file.
    for (const QString& home : {QStringLiteral("/"), QString(), dir.path() + "/blocker"}) {
        SCOPED_TRACE(home.toStdString());
        EXPECT_THROW(desktopFolderFrom(desktop, home), Error);
    }
    EXPECT_THROW(desktopFolderFrom(QStringLiteral("/"), QStringLiteral("/")), Error);
}

// The test program runs with a private HOME whose Desktop folder exists.
TEST(DesktopFolder, DesktopFolder_IsTheXdgDesktop) {
    EXPECT_EQ(desktopFolder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    EXPECT_TRUE(QFileInfo(desktopFolder()).isDir());
}

TEST(DesktopFolder, DesktopFolder_CreatesTheXdgUserDirsDesktop) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString userDirs = config + "/user-dirs.dirs";
    // Keeps the test from overwriting, and later removing, a user-dirs.dirs that was already
    // there.
    ASSERT_FALSE(QFileInfo::exists(userDirs));
    writeFile(userDirs, "XDG_DESKTOP_DIR=\"$HOME/Masa üstü\"\n");
    const QString expected = QDir::homePath() + "/Masa üstü";

    const QString folder = desktopFolder();
    // Removed before the checks, so a failing one cannot leave the changed desktop setting to
    // later tests.
    QFile::remove(userDirs);

    EXPECT_EQ(folder, expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    QDir(expected).removeRecursively();
}

} // namespace
} // namespace velamo

namespace velamo {
namespace {

TEST(ChosenSaveFolder, MissingFolderIsMadeAndHomeRelativeNamesStartAtHome) {
    QTemporaryDir dir;
    const QString made = dir.path() + "/a/Resimler";
    EXPECT_EQ(chosenSaveFolder(made + "/"), made);
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(chosenSaveFolder(QStringLiteral("~/Kayıt")), QDir::homePath() + "/Kayıt");
    EXPECT_EQ(chosenSaveFolder(QStringLiteral("göreli")), QDir::homePath() + "/göreli");
    EXPECT_TRUE(QFileInfo(QDir::homePath() + "/göreli").isDir());
}

TEST(ChosenSaveFolder, UnusableFolderIsRefusedWithItsReasonNeverAnotherFolder) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/blocker", "x");
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{dir.path() + "/blocker", "bu bir klasör değil"},
                 {dir.path() + "/blocker/sub", "klasör oluşturulamadı"},
                 {QStringLiteral("/"), "kök klasöre kayıt yapılmaz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            chosenSaveFolder(c.path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Kayıt klasörü \"")));
        }
    }
}

TEST(ChosenSaveFolder, AFolderTheUserCannotWriteIsRefused) {
    QTemporaryDir dir;
    const QString locked = dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(locked));
    test::runAsUnprivileged({dir.path()}, [&] {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        try {
            chosenSaveFolder(locked);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("klasöre yazılamıyor")))
                << e.message().toStdString();
        }
    });
}

} // namespace
} // namespace velamo
