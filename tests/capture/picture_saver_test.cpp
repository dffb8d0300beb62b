#include "capture/picture_saver.h"
#include "capture_fixtures.h"
#include "platform/display_depth.h"
#include "raster/palettes.h"

#include "support/unprivileged.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velamo {
namespace {

using namespace velamo::test;

// GoogleTest builds a new fixture for each test, so the folder starts empty and the generator
// starts at its first name. The folder goes away with the fixture.
class PictureSaverTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
    // Default-constructed, it draws 01x79hw5ry2 first and o2x2qbrlwjx second; the auto-save tests
    // have both names written into their expectations.
    RandomGenerator random;
};

TEST_F(PictureSaverTest, AutoSave_FirstNameAndFileTypeFollowTheFormatIndex) {
    const struct {
        int index;
        const char* name;
        const char* magic;
    } cases[] = {{0, "01x79hw5ry2.jpg", "\xFF\xD8\xFF"},
                 {1, "01x79hw5ry2.bmp", "BM"},
                 {-1, "01x79hw5ry2.bmp", "\xFF\xD8\xFF"}}; // none chosen: a JPEG named .bmp
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QTemporaryDir folder;
        RandomGenerator fresh;
        const QString written = autoSavePicture(fPicture(), autoSaveFormatOfIndex(c.index),
                                                folder.path(), fresh, displayDepth());
        EXPECT_EQ(written, folder.path() + "/" + c.name);
        EXPECT_TRUE(readAll(written).startsWith(c.magic));
        EXPECT_EQ(entriesOf(folder.path()), QStringList{c.name});
    }
}

TEST_F(PictureSaverTest, AutoSave_ExistingFileIsWalkedPastAndKept) {
    ASSERT_TRUE(writeAll(path("01x79hw5ry2.bmp"), "earlier run"));
    EXPECT_EQ(autoSavePicture(fPicture(), AutoSaveFormat::Bmp, dir.path(), random, 24),
              path("o2x2qbrlwjx.bmp"));
    EXPECT_EQ(readAll(path("01x79hw5ry2.bmp")), "earlier run");
    EXPECT_TRUE(readAll(path("o2x2qbrlwjx.bmp")).startsWith("BM"));
}

TEST_F(PictureSaverTest, AutoSave_FolderOfThatNameMakesItDrawTheNext) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("01x79hw5ry2.jpg/inside"));
    EXPECT_EQ(autoSavePicture(fPicture(), AutoSaveFormat::Jpg, dir.path(), random, 24),
              path("o2x2qbrlwjx.jpg"));
    EXPECT_TRUE(QFileInfo(path("01x79hw5ry2.jpg/inside")).isDir());
}

// Another program creates the chosen name after the existence test and before the write.
TEST_F(PictureSaverTest, FreshName_TakenBetweenChoiceAndWrite_IsNeverReplaced) {
    QStringList offered;
    const auto candidates = [&]() {
        const QString name = offered.isEmpty() ? path("first.bmp") : path("second.bmp");
        offered << name;
        if (offered.size() == 1)
            writeAll(name, "the other program's file");
        return name;
    };
    EXPECT_EQ(saveUnderFreshName(fPicture(), ImageFileType::Bmp, 24, candidates),
              path("second.bmp"));
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(readAll(path("first.bmp")), "the other program's file");
    EXPECT_TRUE(readAll(path("second.bmp")).startsWith("BM"));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"first.bmp", "second.bmp"}));
}

TEST_F(PictureSaverTest, FreshName_OtherFailureIsRaisedNotRetried) {
    int asked = 0;
    const auto candidates = [&]() {
        ++asked;
        return path("missing-folder/name.bmp");
    };
    EXPECT_THROW(saveUnderFreshName(fPicture(), ImageFileType::Bmp, 24, candidates), Error);
    EXPECT_EQ(asked, 1);
}

TEST_F(PictureSaverTest, WriteBmp_KeepsPixelsRowsAndChannels) {
    const ScopedDisplayDepth depth(24);
    writePicture(fPicture(), path("f.bmp"), ImageFileType::Bmp, displayDepth());
    const QImage image(path("f.bmp"));
    ASSERT_EQ(image.size(), QSize(6, 5));
    const Bitmap expected = fPicture();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(rgb(qRed(p), qGreen(p), qBlue(p)), expected.pixel(x, y)) << x << "," << y;
        }
}

TEST_F(PictureSaverTest, WriteBmp_FourBitPictureHoldsSixteenColourTableEntries) {
    Bitmap picture = fPicture();
    picture.setPixelFormat(PixelFormat::Bits4);
    writePicture(picture, path("f4.bmp"), ImageFileType::Bmp, displayDepth());
    const QByteArray bytes = readAll(path("f4.bmp"));
    ASSERT_GE(bytes.size(), 14 + 40 + 16 * 4);
    EXPECT_EQ(le16(bytes, 28), 4);                   // bits per pixel
    EXPECT_EQ(le32(bytes, 10), 14u + 40u + 16u * 4); // pixels start after 16 entries
    const std::uint32_t used = le32(bytes, 46);
    EXPECT_TRUE(used == 0 || used == 16) << used;
    const std::vector<Colour>& vga = standardPalette(PixelFormat::Bits4);
    for (int i = 0; i < 16; ++i) {
        const int at = 54 + i * 4; // B, G, R, 0
        EXPECT_EQ(
            rgb(std::uint8_t(bytes[at + 2]), std::uint8_t(bytes[at + 1]), std::uint8_t(bytes[at])),
            vga[std::size_t(i)])
            << i;
    }
    EXPECT_EQ(QImage(path("f4.bmp")).pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(PictureSaverTest, WriteJpeg_FromLowDepthPicturesIsColourJfif) {
    for (PixelFormat format : {PixelFormat::Bits1, PixelFormat::Bits8, PixelFormat::Device}) {
        SCOPED_TRACE(formatCode(format));
        Bitmap picture = fPicture();
        picture.setPixelFormat(format);
        const QString file = path(QStringLiteral("f%1.jpg").arg(formatCode(format)));
        writePicture(picture, file, ImageFileType::Jpeg, displayDepth());
        const QByteArray bytes = readAll(file);
        ASSERT_GT(bytes.size(), 20);
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF\xE0"));
        EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
        EXPECT_EQ(bytes.at(11), 1); // version 1.01
        EXPECT_EQ(bytes.at(12), 1);
        const qsizetype sof = bytes.indexOf("\xFF\xC0");
        ASSERT_GT(sof, 0);               // baseline
        EXPECT_EQ(bytes.at(sof + 9), 3); // three components: colour
        const QImage image(file);
        ASSERT_EQ(image.size(), QSize(6, 5));
        EXPECT_TRUE(image.allGray() == (format == PixelFormat::Bits1));
    }
}

TEST_F(PictureSaverTest, WriteJpeg_RedStaysRedAndBlueStaysBlue) {
    // A larger F, so that 4:2:0 sampling keeps the colours of its inner pixels.
    Bitmap picture(48, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, fPicture().pixel(x / 8, y / 8));
    writePicture(picture, path("big.jpg"), ImageFileType::Jpeg, displayDepth());
    const QImage image(path("big.jpg"));
    const QRgb red = image.pixel(4, 4);    // inside the top bar of the F
    const QRgb blue = image.pixel(20, 12); // background
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qBlue(red), 60);
    EXPECT_GT(qBlue(blue), 200);
    EXPECT_LT(qRed(blue), 60);
}

TEST_F(PictureSaverTest, WriteReplace_OverwritesAnExistingFile) {
    ASSERT_TRUE(writeAll(path("old.bmp"), "old content"));
    writePicture(fPicture(), path("old.bmp"), ImageFileType::Bmp, displayDepth());
    EXPECT_EQ(QImage(path("old.bmp")).size(), QSize(6, 5));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"old.bmp"});
}

TEST_F(PictureSaverTest, WriteFailures_KeepWhatWasThereAndNameThePath) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder.bmp/inside"));
    ASSERT_TRUE(writeAll(path("wide.jpg"), "keep me"));
    Bitmap tooWide(70000, 1); // past the JPEG format's limit: the encoder fails mid-write
    const struct {
        const char* name;
        const Bitmap* bitmap;
        ImageFileType type;
    } cases[] = {{"folder.bmp", nullptr, ImageFileType::Bmp},
                 {"wide.jpg", &tooWide, ImageFileType::Jpeg},
                 {"missing/x.jpg", nullptr, ImageFileType::Jpeg}};
    const Bitmap f = fPicture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writePicture(c.bitmap ? *c.bitmap : f, path(c.name), c.type, displayDepth());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path(c.name))) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(path("folder.bmp/inside")).isDir());
    EXPECT_EQ(readAll(path("wide.jpg")), "keep me");
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"folder.bmp", "wide.jpg"}));
}

TEST_F(PictureSaverTest, WriteIntoReadOnlyFolder_FailsAndKeepsTheFile) {
    ASSERT_TRUE(writeAll(path("kept.bmp"), "keep me"));
    test::runAsUnprivileged({dir.path()}, [&] {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(writePicture(fPicture(), path("kept.bmp"), ImageFileType::Bmp, displayDepth()),
                     Error);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        EXPECT_EQ(readAll(path("kept.bmp")), "keep me");
    });
}

} // namespace
} // namespace velamo
