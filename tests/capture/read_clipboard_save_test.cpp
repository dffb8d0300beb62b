// Saving right after a capture, its failures, and the clipboard's open count on every road.
#include "capture/read_clipboard.h"
#include "capture/read_clipboard_fixtures.h"
#include "platform/display_depth.h"
#include "raster/bmp_writer.h"
#include "raster/error.h"
#include "raster/jpeg_writer.h"
#include "support/png_chunks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velamo;
using namespace velamo::test;
using Log = std::vector<std::string>;

namespace {

// What RecordingHost logs for a caption up to its size part. The tests append the rest, as in "[ 6
// x 5 pix ]", and the three spaces at the end are part of the match.
const std::string kCaption = "caption Velamo v.1.1 -   ";

QStringList filesIn(const QString& folder) {
    // Hidden files are listed as well, so a temporary file under a dotted name counts as a
    // leftover. Subfolders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which then fails the caller's comparison
    // instead of stopping the test here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder no one can create files in, also as root: a path below a regular file.
QString unusableFolder(const QTemporaryDir& dir) {
    // Opening for writing creates the empty file, and the destructor closes it. As its parent is
    // no directory, "plain-file/Desktop" can neither exist nor be made. The caller must keep dir
    // alive while it uses the path.
    QFile file(dir.filePath("plain-file"));
    file.open(QIODevice::WriteOnly);
    return dir.filePath("plain-file/Desktop");
}

void offerF(FakeClipboard& clipboard) {
    clipboard.setContent({{"image/png", encode(fImage(), "PNG")}});
}

} // namespace

TEST(ReadClipboardAutoSave, FormatIndexPicksFileTypeAndName) {
    const struct {
        int index;
        const char* suffix;
        bool jpeg;
    } cases[] = {
        {0, ".jpg", true},
        {1, ".bmp", false},
        {-1, ".bmp", true}, // no format chosen: a JPEG under the ".bmp" name
        {7, ".bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QTemporaryDir folder;
        RecordingHost host;
        host.autoSave = true;
        host.formatIndex = c.index;
        FakeClipboard clipboard;
        offerF(clipboard);
        readClipboard(host, clipboard, folder.path());

        const QStringList files = filesIn(folder.path());
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].endsWith(c.suffix)) << files[0].toStdString();
        EXPECT_EQ(files[0].size(), 11 + 4);
        const QByteArray bytes = readAll(folder.filePath(files[0]));
        const QImage saved = QImage::fromData(bytes, c.jpeg ? "JPEG" : "BMP");
        ASSERT_FALSE(saved.isNull()) << "not a " << (c.jpeg ? "JPEG" : "BMP");
        ASSERT_EQ(saved.size(), fImage().size());
        if (!c.jpeg) { // lossless: every pixel where it belongs
            EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), fImage());
        }

        // Saved without showing; the settings were read as the capture started, since the
        // save runs beside the window.
        EXPECT_EQ(host.log, (Log{"read settings", "picture changed", "cut back", "size 6x5",
                                 kCaption + "[ 6 x 5 pix ]", "tick 6"}));
    }
}

namespace {

// Noise, so that every row differs; big enough that the rows pass between threads.
QImage noise(int width, int height, QImage::Format format) {
    // Drawn once with alpha and then converted, so one generator serves the truecolour, alpha and
    // palette cases.
    QImage image(width, height, QImage::Format_ARGB32);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    return image.convertToFormat(format);
}

// A PNG whose last row has no valid filter type: its decoding fails at the very end.
QByteArray pngFailingAtTheLastRow(int width, int height) {
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte. PNG defines types 0 to 4, so 9 is invalid; for 300
        // x 200 the first 199 rows of 901 bytes are good and only the last one fails.
        rows.append(char(y == height - 1 ? 9 : 0));
        // Three bytes per pixel, all holding the row number, so neighbouring rows differ.
        rows.append(QByteArray(width * 3, char(y)));
    }
    return pngOfFilteredRows(width, height, 2, rows);
}

} // namespace

TEST(ReadClipboardAutoSave, TheFileIsTheWritersFileOfThePictureWhicheverWayItWasDecoded) {
    // PNG screenshots are written while they are still being decoded; the file must be the
    // one the writer makes of the finished picture, and a picture that fails leaves nothing.
    const struct {
        const char* name;
        const char* mime;
        QByteArray bytes;
        bool saved;
    } cases[] = {
        {"truecolour PNG", "image/png", encode(noise(301, 203, QImage::Format_RGB888), "PNG"),
         true},
        {"PNG with alpha", "image/png", encode(noise(301, 203, QImage::Format_ARGB32), "PNG"),
         true},
        {"palette PNG", "image/png", encode(noise(64, 40, QImage::Format_Indexed8), "PNG"), true},
        {"BMP", "image/bmp", encode(noise(64, 40, QImage::Format_RGB32), "BMP"), true},
        {"PNG cut off", "image/png",
         encode(noise(301, 203, QImage::Format_RGB888), "PNG").left(9000), false},
        {"PNG failing at its last row", "image/png", pngFailingAtTheLastRow(300, 200), false},
    };
    for (int index : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (index ? " to BMP" : " to JPEG"));
            QTemporaryDir folder;
            RecordingHost host;
            host.autoSave = true;
            host.formatIndex = index;
            FakeClipboard clipboard;
            clipboard.setContent({{c.mime, c.bytes}});
            readClipboard(host, clipboard, folder.path());

            const QStringList files = filesIn(folder.path()); // temporary files too
            if (!c.saved) {
                EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
                continue;
            }
            ASSERT_EQ(files.size(), 1);
            MemorySink expected;
            if (index == 1)
                writeBmp(host.picture().bitmap(), expected, displayDepth());
            else
                writeJpeg(host.picture().bitmap(), expected);
            const QByteArray written = readAll(folder.filePath(files[0]));
            EXPECT_TRUE(written ==
                        QByteArray(reinterpret_cast<const char*>(expected.bytes().data()),
                                   qsizetype(expected.bytes().size())));
        }
    }
}

TEST(ReadClipboardAutoSave, FirstSavesOfARunTakeTheFirstNamesWhateverThePicture) {
    // Only a file about to be written spends a name, whichever way the picture is decoded.
    const QImage rgb = noise(40, 30, QImage::Format_RGB888);
    const struct {
        const char* name;
        const char* mime;
        QByteArray bytes;
        int pngBitDepth; // checked in the header, so that each case is what it says
        int pngColourType;
    } cases[] = {
        {"RGB PNG", "image/png", encode(rgb, "PNG"), 8, 2},
        {"palette PNG", "image/png", encode(noise(40, 30, QImage::Format_Indexed8), "PNG"), 8, 3},
        {"grey PNG", "image/png", encode(noise(40, 30, QImage::Format_Grayscale8), "PNG"), 8, 0},
        {"16-bit PNG", "image/png", encode(noise(40, 30, QImage::Format_RGBX64), "PNG"), 16, 2},
        {"BMP", "image/bmp", encode(rgb, "BMP"), 0, 0},
        {"JPEG", "image/jpeg", encode(rgb, "JPEG"), 0, 0},
    };
    for (int index : {0, 1}) {
        const QString extension = index ? ".bmp" : ".jpg";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (index ? " to BMP" : " to JPEG"));
            if (c.pngBitDepth) {
                ASSERT_EQ(int(quint8(c.bytes.at(24))), c.pngBitDepth);
                ASSERT_EQ(int(quint8(c.bytes.at(25))), c.pngColourType);
            }
            QTemporaryDir folder;
            RecordingHost host; // a fresh run's generator
            host.autoSave = true;
            host.formatIndex = index;
            FakeClipboard clipboard;
            clipboard.setContent({{c.mime, c.bytes}});
            readClipboard(host, clipboard, folder.path());
            readClipboard(host, clipboard, folder.path());
            EXPECT_EQ(filesIn(folder.path()).join(' ').toStdString(),
                      ("01x79hw5ry2" + extension + " o2x2qbrlwjx" + extension).toStdString());
        }
    }
}

TEST(ReadClipboardAutoSave, PromptRunsSaveAsAndWritesNothingElse) {
    QTemporaryDir folder;
    RecordingHost host;
    host.autoSave = true;
    host.prompt = true;
    FakeClipboard clipboard;
    offerF(clipboard);
    readClipboard(host, clipboard, folder.path());

    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    EXPECT_EQ(host.actions(), (Log{"picture changed", "save as", "cut back", "size 6x5",
                                   kCaption + "[ 6 x 5 pix ]", "tick 6"}));
}

TEST(ReadClipboardAutoSave, EveryCaptureWritesAFreshFile) {
    QTemporaryDir folder;
    RecordingHost host;
    host.autoSave = true;
    host.formatIndex = 1;
    FakeClipboard clipboard;
    offerF(clipboard);
    readClipboard(host, clipboard, folder.path());
    readClipboard(host, clipboard, folder.path());
    EXPECT_EQ(filesIn(folder.path()).size(), 2);
}

TEST(ReadClipboardAutoSave, FailedSaveIsRaisedAfterTheWindowIsUpToDate) {
    QTemporaryDir dir;
    const QString folder = unusableFolder(dir);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        RecordingHost host;
        host.autoSave = true;
        host.formatIndex = index;
        FakeClipboard clipboard;
        offerF(clipboard);
        try {
            readClipboard(host, clipboard, folder);
            ADD_FAILURE() << "a failed automatic save must be reported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Resim otomatik olarak kaydedilemedi: "))
                << e.what();
            EXPECT_TRUE(e.message().contains(folder)) << e.what();
        }
        // The picture stays loaded and the window follows it before the error shows.
        EXPECT_TRUE(sameColours(host.picture().bitmap(), makeF()));
        EXPECT_EQ(host.actions(), (Log{"picture changed", "cut back", "size 6x5",
                                       kCaption + "[ 6 x 5 pix ]", "tick 6"}));
        EXPECT_EQ(clipboard.openCount(), 0);
        EXPECT_EQ(clipboard.systemCloses, 1);
    }
}

TEST(ReadClipboardAutoSave, FailedSaveAsWriteIsRaisedToo) {
    RecordingHost host;
    host.autoSave = true;
    host.prompt = true;
    host.onSaveAs = [] {
        throw Error(QStringLiteral("Cannot write file \"/x/a.jpg\". Permission denied"));
    };
    FakeClipboard clipboard;
    offerF(clipboard);
    try {
        readClipboard(host, clipboard);
        FAIL() << "the Save As failure must be reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Resim otomatik olarak kaydedilemedi: Cannot write file "
                               "\"/x/a.jpg\". Permission denied");
    }
    EXPECT_EQ(host.log.back(), "tick 6");
    EXPECT_FALSE(host.logged("show window"));
}

TEST(ReadClipboardAutoSave, OpenCountIsBalancedOnEveryRoad) {
    QTemporaryDir dir;
    const QString badFolder = unusableFolder(dir);
    const QByteArray png = encode(fImage(), "PNG");
    const struct {
        const char* name;
        std::vector<FakeClipboard::Offer> offers;
        bool autoSave;
        bool prompt;
        bool saveAsThrows;
        QString folder;
    } cases[] = {
        {"shown", {{"image/png", png}}, false, false, false, {}},
        {"failed load", {{"image/png", "junk"}}, false, false, false, {}},
        {"nothing readable", {{"text/html", "<p>"}}, false, false, false, {}},
        {"auto-save", {{"image/png", png}}, true, false, false, dir.path()},
        {"auto-save fails", {{"image/png", png}}, true, false, false, badFolder},
        {"save as", {{"image/png", png}}, true, true, false, {}},
        {"save as fails", {{"image/png", png}}, true, true, true, {}},
    };
    for (const auto& c : cases) {
        for (int outerOpens : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (outerOpens ? ", nested" : ""));
            RecordingHost host;
            host.autoSave = c.autoSave;
            host.prompt = c.prompt;
            if (c.saveAsThrows)
                host.onSaveAs = [] { throw Error(QStringLiteral("disk full")); };
            FakeClipboard clipboard;
            clipboard.setContent(c.offers);
            for (int i = 0; i < outerOpens; ++i)
                clipboard.open();
            try {
                readClipboard(host, clipboard, c.folder);
            } catch (const Error&) {
            }
            // Opened only to read a format, and closed once read.
            const bool reads = !formatsToFetch(clipboard.formats()).isEmpty();
            EXPECT_EQ(clipboard.openCount(), outerOpens);
            EXPECT_EQ(clipboard.systemOpens, reads || outerOpens ? 1 : 0);
            EXPECT_EQ(clipboard.systemCloses, outerOpens || !reads ? 0 : 1);
        }
    }
}

TEST(ReadClipboardAutoSave, TheSettingsFolderTakesTheSaveAndAMissingOneIsMade) {
    QTemporaryDir dir;
    RecordingHost host;
    host.autoSave = true;
    host.saveFolder = dir.filePath("Resimler/2027");
    FakeClipboard clipboard;
    offerF(clipboard);
    readClipboard(host, clipboard);
    EXPECT_EQ(filesIn(host.saveFolder).size(), 1);
    EXPECT_EQ(host.freshUndoStarts, 1); // a capture starts the undo afresh
}

TEST(ReadClipboardAutoSave, AnUnusableSettingsFolderIsSaidAndThePictureKept) {
    QTemporaryDir dir;
    RecordingHost host;
    host.autoSave = true;
    host.saveFolder = unusableFolder(dir);
    FakeClipboard clipboard;
    offerF(clipboard);
    try {
        readClipboard(host, clipboard);
        ADD_FAILURE() << "no error";
    } catch (const AutoSaveError& e) {
        EXPECT_TRUE(e.message().startsWith("Resim otomatik olarak kaydedilemedi: Kayıt klasörü"))
            << e.what();
        EXPECT_TRUE(e.message().contains(host.saveFolder)) << e.what();
    }
    EXPECT_TRUE(sameColours(host.picture().bitmap(), makeF()));
    EXPECT_TRUE(filesIn(dir.path()).contains("plain-file"));
}
