// The Save dialog refuses a name in a folder that does not exist, instead of letting the
// write fail afterwards; it stays open for another name.
#include "capture/save_as.h"
#include "capture_fixtures.h"
#include "modal_driver.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using namespace velamo::test;

TEST(SaveAsFolder, NameInAMissingFolderIsRefusedAndTheDialogStaysOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeAll(dir.path() + "/plain", "x"));
    const struct {
        const char* typed;
        const char* folder; // as the message names it
    } cases[] = {
        {"missing/pic.jpg", "missing"},
        {"a/b/pic.bmp", "a/b"},
        {"plain/pic.jpg", "plain"}, // a file, not a folder
    };
    for (const auto& c : cases) {
        Picture picture;
        picture.assign(fPicture());
        SaveAsCommand command;
        bool openAfterRefusal = false;
        ModalDriver driver([&](QFileDialog& d, int call) {
            if (call == 0) {
                ModalDriver::typeAndSave(d, dir.path(), c.typed);
                openAfterRefusal = d.isVisible();
            } else {
                d.reject();
            }
        });
        EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Jpg), SaveAsResult::Cancelled)
            << c.typed;
        EXPECT_TRUE(openAfterRefusal) << c.typed;
        ASSERT_EQ(driver.boxes().size(), 1u) << c.typed;
        EXPECT_EQ(driver.boxes()[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(driver.boxes()[0].text.contains(dir.path() + "/" + c.folder))
            << driver.boxes()[0].text.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"plain"})
            << c.typed;
    }
}

TEST(SaveAsFolder, NameInAnExistingSubfolderIsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    Picture picture;
    picture.assign(fPicture());
    SaveAsCommand command;
    ModalDriver driver(
        [&](QFileDialog& d, int) { ModalDriver::typeAndSave(d, dir.path(), "sub/pic.bmp"); });
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Jpg), SaveAsResult::Saved);
    EXPECT_TRUE(driver.boxes().empty());
    EXPECT_TRUE(QFile::exists(dir.path() + "/sub/pic.bmp"));
}

} // namespace
} // namespace velamo
