#include "capture/save_as.h"
#include "capture_fixtures.h"
#include "modal_driver.h"

#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using namespace velamo::test;

TEST(SaveAsName, ExtensionIsFromTheLastDotAfterTheLastSlash) {
    // The extension comes back in lower case with its dot, so a name ending in a dot gives "." and
    // one without a dot gives an empty string. In "/a.b/pic" the last dot stands before the last
    // slash and belongs to the folder.
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {{"/a/pic.JPG", ".jpg"},     {"/a/pic.Bmp", ".bmp"}, {"/a.b/pic", ""},
                 {"/a/pic.tar.bmp", ".bmp"}, {"/a/pic.", "."},       {"pic.jpeg", ".jpeg"},
                 {"/a/.bmp", ".bmp"},        {"/a/PİC.BMP", ".bmp"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(fileNameExtension(QString::fromUtf8(c.name)), c.extension) << c.name;
}

TEST(SaveAsName, OnlyBmpAndJpgDecideAFileType) {
    EXPECT_EQ(imageFileTypeOfName("/x/a.BMP"), ImageFileType::Bmp);
    EXPECT_EQ(imageFileTypeOfName("/x/a.jPg"), ImageFileType::Jpeg);
    EXPECT_EQ(imageFileTypeOfName("/x/a.PnG"), ImageFileType::Png);
    for (const char* name : {"/x/a.jpeg", "/x/a", "/x.jpg/a", "/x/a.tiff", "/x/a.bmp.txt"})
        EXPECT_EQ(imageFileTypeOfName(name), std::nullopt) << name;
    // Non-ASCII capitals stay as they are: the dotted capital I is no "i".
    EXPECT_EQ(imageFileTypeOfName(QString::fromUtf8("/x/a.JPG\u0130")), std::nullopt);
}

class SaveAsTest : public ::testing::Test {
  protected:
    // Most tests need a picture, as Button3Click opens no dialog for an empty one; a test that
    // needs other content assigns over this one.
    SaveAsTest() { picture.assign(fPicture()); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    Picture picture;
    SaveAsCommand command;
};

TEST_F(SaveAsTest, TypedName_ExtensionDecidesTheFormatIgnoringAsciiCase) {
    const struct {
        const char* typed;
        const char* filter; // nullptr: the one the dialog offers
        int formatIndex;
        const char* written;
        const char* magic;
    } cases[] = {
        {"pic.JPG", nullptr, 1, "pic.JPG", "\xFF\xD8\xFF"},
        {"pic.Bmp", nullptr, 0, "pic.Bmp", "BM"},
        // A name without an extension gets the chosen filter's, whatever the default format.
        {"pic", nullptr, 1, "pic.jpg", "\xFF\xD8\xFF"},
        {"pic", nullptr, -1, "pic.jpg", "\xFF\xD8\xFF"},
        {"filtre", "Bitmap (*.bmp)", 0, "filtre.bmp", "BM"},
        {"filtre.jpg", "Bitmap (*.bmp)", 0, "filtre.jpg", "\xFF\xD8\xFF"},
        {"pic.tar.bmp", nullptr, 0, "pic.tar.bmp", "BM"},
        {"pic.PNG", nullptr, 1, "pic.PNG", "\x89PNG\r\n"},
        {"pic", "Png (*.png)", 0, "pic.png", "\x89PNG\r\n"},
        {"pic", nullptr, 2, "pic.jpg", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir folder;
        SaveAsCommand fresh;
        ModalDriver driver([&](QFileDialog& d, int) {
            if (c.filter)
                d.selectNameFilter(c.filter);
            ModalDriver::typeAndSave(d, folder.path(), c.typed);
        });
        const SaveAsResult result =
            fresh.Button3Click(picture, autoSaveFormatOfIndex(c.formatIndex));
        EXPECT_EQ(result, SaveAsResult::Saved);
        EXPECT_EQ(entriesOf(folder.path()), QStringList{c.written});
        EXPECT_TRUE(readAll(folder.path() + "/" + c.written).startsWith(c.magic));
        EXPECT_TRUE(driver.boxes().empty());
        // The default format's extension is still the one given.
        EXPECT_EQ(fresh.odng->defaultSuffix(),
                  autoSaveFile(autoSaveFormatOfIndex(c.formatIndex)).extension.sliced(1));
    }
}

TEST_F(SaveAsTest, UnsupportedExtension_WarnsAndOpensTheDialogAgainWithTheTypedName) {
    for (const char* typed : {"pic.jpeg", "pic.tiff"}) {
        SCOPED_TRACE(typed);
        QTemporaryDir folder;
        SaveAsCommand fresh;
        QStringList offeredAgain;
        ModalDriver driver([&](QFileDialog& d, int call) {
            if (call == 0) {
                ModalDriver::typeAndSave(d, folder.path(), typed);
            } else if (call == 1) {
                offeredAgain = d.selectedFiles();
                ModalDriver::typeAndSave(d, folder.path(), "pic.bmp");
            } else {
                d.reject();
            }
        });
        EXPECT_EQ(fresh.Button3Click(picture, AutoSaveFormat::Jpg), SaveAsResult::Saved);
        EXPECT_EQ(driver.fileDialogCalls(), 2);
        EXPECT_EQ(offeredAgain, QStringList{folder.path() + "/" + typed});
        EXPECT_EQ(entriesOf(folder.path()), QStringList{"pic.bmp"});
        ASSERT_EQ(driver.boxes().size(), 1u);
        EXPECT_EQ(driver.boxes()[0].text, SaveAsCommand::kUnsupportedExtensionText);
        EXPECT_EQ(driver.boxes()[0].icon, QMessageBox::Warning);
        // Turkish like the rest of the window; only the history's box keeps the quoted
        // "Warning" and "OK".
        EXPECT_EQ(driver.boxes()[0].title, "Uyarı");
        EXPECT_EQ(driver.boxes()[0].buttons, QStringList{"Tamam"});
    }
}

TEST_F(SaveAsTest, UnsupportedExtension_ThenCancelWritesNothing) {
    ModalDriver driver([&](QFileDialog& d, int call) {
        if (call == 0)
            ModalDriver::typeAndSave(d, dir.path(), "pic.gif");
        else
            d.reject();
    });
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Jpg), SaveAsResult::Cancelled);
    EXPECT_EQ(driver.boxes().size(), 1u);
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST_F(SaveAsTest, Dialog_IsQtsOwnSaveDialogWithBothFiltersJpegFirst) {
    QStringList filters;
    QString selectedFilter;
    bool nonNative = false;
    bool confirmsOverwrite = false;
    ModalDriver driver([&](QFileDialog& d, int) {
        filters = d.nameFilters();
        selectedFilter = d.selectedNameFilter();
        nonNative = d.testOption(QFileDialog::DontUseNativeDialog);
        confirmsOverwrite = !d.testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        d.reject();
    });
    command.Button3Click(picture, AutoSaveFormat::Bmp);
    EXPECT_EQ(filters, (QStringList{"Jpeg (*.jpg)", "Bitmap (*.bmp)", "Png (*.png)"}));
    EXPECT_EQ(selectedFilter, "Jpeg (*.jpg)");
    EXPECT_TRUE(nonNative);
    EXPECT_TRUE(confirmsOverwrite);
}

TEST_F(SaveAsTest, Cancel_WritesNothing) {
    ModalDriver driver([](QFileDialog& d, int) { d.reject(); });
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Jpg), SaveAsResult::Cancelled);
    EXPECT_EQ(driver.fileDialogCalls(), 1);
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST_F(SaveAsTest, EmptyPicture_OpensNoDialogButSetsTheDefaultSuffix) {
    Picture empty;
    ModalDriver driver([](QFileDialog& d, int) { d.reject(); });
    EXPECT_EQ(command.Button3Click(empty, AutoSaveFormat::Jpg), SaveAsResult::NoPicture);
    EXPECT_EQ(command.odng->defaultSuffix(), "jpg");
    EXPECT_EQ(command.Button3Click(empty, AutoSaveFormat::None), SaveAsResult::NoPicture);
    EXPECT_EQ(command.odng->defaultSuffix(), "bmp");
    QApplication::processEvents();
    EXPECT_EQ(driver.fileDialogCalls(), 0);
}

TEST_F(SaveAsTest, LastChosenName_IsOfferedAgain) {
    QStringList offered;
    ModalDriver driver([&](QFileDialog& d, int call) {
        if (call == 0) {
            ModalDriver::typeAndSave(d, dir.path(), "first.bmp");
        } else {
            offered = d.selectedFiles();
            d.reject();
        }
    });
    ASSERT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::Saved);
    EXPECT_EQ(command.fileName(), path("first.bmp"));
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::Cancelled);
    EXPECT_EQ(offered, QStringList{path("first.bmp")});
    EXPECT_EQ(command.fileName(), path("first.bmp")); // a cancel keeps it
}

TEST_F(SaveAsTest, ExistingFile_ReplacedOnlyAfterConfirmation) {
    ASSERT_TRUE(writeAll(path("old.bmp"), "old"));
    {
        // "No" returns to the dialog, which is then cancelled.
        ModalDriver driver(
            [&](QFileDialog& d, int call) {
                if (call == 0)
                    ModalDriver::typeAndSave(d, dir.path(), "old.bmp");
                else
                    d.reject();
            },
            QMessageBox::No);
        EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::Cancelled);
        EXPECT_EQ(driver.boxes().size(), 1u);
        EXPECT_EQ(readAll(path("old.bmp")), "old");
    }
    ModalDriver driver(
        [&](QFileDialog& d, int) { ModalDriver::typeAndSave(d, dir.path(), "old.bmp"); },
        QMessageBox::Yes);
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::Saved);
    EXPECT_EQ(QImage(path("old.bmp")).size(), QSize(6, 5));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"old.bmp"});
}

TEST_F(SaveAsTest, FailedOverwrite_RaisesErrorWithThePathAndKeepsTheFile) {
    ASSERT_TRUE(writeAll(path("wide.jpg"), "keep me"));
    picture.assign(Bitmap(70000, 1)); // too wide for a JPEG: the encoder fails
    ModalDriver driver(
        [&](QFileDialog& d, int) { ModalDriver::typeAndSave(d, dir.path(), "wide.jpg"); },
        QMessageBox::Yes);
    try {
        command.Button3Click(picture, AutoSaveFormat::Jpg);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(path("wide.jpg"))) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(path("wide.jpg")), "keep me");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"wide.jpg"});
}

// The dialog runs its own event loop: a capture can replace the picture meanwhile.
TEST_F(SaveAsTest, PictureReplacedWhileTheDialogIsOpen_TheNewPictureIsWritten) {
    Bitmap replacement(3, 2);
    replacement.setPixel(2, 1, kRed);
    ModalDriver driver([&](QFileDialog& d, int) {
        picture.assign(replacement);
        ModalDriver::typeAndSave(d, dir.path(), "new.bmp");
    });
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::Saved);
    const QImage written(path("new.bmp"));
    ASSERT_EQ(written.size(), QSize(3, 2));
    EXPECT_EQ(written.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(written.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(SaveAsTest, PictureEmptiedWhileTheDialogIsOpen_WritesNothing) {
    ModalDriver driver([&](QFileDialog& d, int) {
        picture.clear();
        ModalDriver::typeAndSave(d, dir.path(), "none.bmp");
    });
    EXPECT_EQ(command.Button3Click(picture, AutoSaveFormat::Bmp), SaveAsResult::NoPicture);
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

} // namespace
} // namespace velamo
