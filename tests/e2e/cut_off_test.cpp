// Pictures whose data ends before their pixels do are not saved, a header promising a
// huge picture over a few bytes costs no memory, and the next whole picture is saved.
#include "support/e2e_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

// Big enough that its encoded data spans many rows and scans; every row its own colours.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

TEST(CutOff, TruncatedBmpAndJpegAreNotSaved_TheNextPictureIs) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    QProcess* watching = session.startWatching();
    ASSERT_TRUE(watching);
    QProcess& velamo = *watching;

    const QByteArray bmp = encoded(gradient(800, 600), "bmp");
    const QByteArray jpeg = encoded(gradient(800, 600), "jpg", 90);
    // 154 bytes whose header claims 16384 x 8192 at 24 bits: 402 MB of pixels promised.
    QByteArray huge = bmp.left(154);
    const auto putLe32 = [&](int at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            huge[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    putLe32(18, 16384);
    putLe32(22, 8192);
    const struct {
        const char* name;
        const char* mime;
        QByteArray bytes;
    } cutOff[] = {
        {"bmp header over 154 bytes", "image/bmp", huge},
        {"bmp cut inside its pixels", "image/bmp", bmp.left(bmp.size() / 2)},
        {"bmp one byte short", "image/bmp", bmp.chopped(1)},
        {"jpeg cut inside its scan", "image/jpeg", jpeg.left(jpeg.size() * 2 / 3)},
        {"jpeg one byte short", "image/jpeg", jpeg.chopped(1)},
    };
    // What Velamo itself says on standard error: a line for each picture it does not save.
    const auto said = [&] {
        int lines = 0;
        for (const QByteArray& line : DesktopSession::errorsSoFar(velamo).split('\n'))
            lines += line.startsWith("Velamo: ");
        return lines;
    };
    for (const auto& c : cutOff) {
        const qsizetype before = session.desktopFiles().size();
        const int linesBefore = said();
        session.offerClipboard(c.mime, c.bytes);
        EXPECT_TRUE(
            E2eSession::waitUntil([&] { return said() > linesBefore; }, std::chrono::seconds(20)))
            << c.name << ": nothing said";
        EXPECT_EQ(session.desktopFiles().size(), before) << c.name;
    }
    // Refused from the header: the 402 MB (512 MB as a bitmap) were never taken.
    const double peak = E2eSession::memoryMb(velamo.processId(), "VmHWM:");
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 300) << "peak resident memory";

    session.offerClipboard("image/bmp", encoded(gradient(30, 20), "bmp"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
    const QStringList files = session.desktopFiles();
    ASSERT_EQ(files.size(), 1) << qPrintable(files.join(' '));
    const QImage saved(session.desktop() + "/" + files.first());
    EXPECT_EQ(saved.size(), QSize(30, 20));
    EXPECT_EQ(saved.pixel(29, 19), qRgb(29, 19, 48));
}

} // namespace
} // namespace velamo::test
