// A picture whose data ends early, captured after another one, is never saved with the
// earlier picture's pixels: it is refused, or what is missing reads one fixed colour.
#include "support/e2e_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(StalePixels, TruncatedBmpAfterACaptureNeverShowsTheEarlierPicture) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching());

    const QRgb earlier = qRgb(20, 200, 40);
    session.offerClipboard("image/bmp", encoded(filled(800, 600, earlier), "bmp"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));

    // 800 x 600 at 24 bits, its pixel rows stopping after 1000 bytes.
    const QByteArray whole = encoded(filled(800, 600, qRgb(200, 20, 30)), "bmp");
    session.offerClipboard("image/bmp", whole.left(54 + 1000));
    // A picture offered next shows that the truncated one was dealt with.
    session.offerClipboard("image/bmp", encoded(filled(30, 20, qRgb(1, 2, 3)), "bmp"));
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        for (const QString& name : session.desktopFiles())
            if (QImage(session.desktop() + "/" + name).size() == QSize(30, 20))
                return true;
        return false;
    }));

    for (const QString& name : session.desktopFiles()) {
        const QImage saved(session.desktop() + "/" + name);
        if (saved.size() != QSize(800, 600) || saved.pixel(0, 0) == earlier)
            continue; // the earlier capture itself, or the last one
        // The truncated picture was saved: every row its data did not give (all but the
        // last, which is stored first) is one colour.
        const QRgb missing = saved.pixel(0, 0);
        for (int y = 0; y < 599; ++y)
            for (int x = 0; x < 800; ++x)
                ASSERT_EQ(saved.pixel(x, y), missing) << qPrintable(name) << " " << x << "," << y;
    }
    // Only the earlier capture holds the earlier colour.
    int earlierFiles = 0;
    for (const QString& name : session.desktopFiles())
        earlierFiles += QImage(session.desktop() + "/" + name).pixel(400, 300) == earlier;
    EXPECT_EQ(earlierFiles, 1);
}

} // namespace
} // namespace velamo::test
