#include "platform/clipboard_offer.h"

#include "support/fixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velamo::test {
namespace {

QImage decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

TEST(OfferedPicture, EachTypeIsTheExactPictureEncodedOnce) {
    const OfferedPicture offered(makeF(), 24);
    EXPECT_EQ(OfferedPicture::formats(), (QStringList{"image/png", "image/bmp"}));
    const QByteArray png = offered.bytes("image/png");
    const QByteArray bmp = offered.bytes("image/bmp");
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_TRUE(bmp.startsWith("BM"));
    for (const QByteArray& file : {png, bmp}) {
        const QImage image = decoded(file);
        ASSERT_EQ(image.size(), QSize(kFWidth, kFHeight));
        for (int y = 0; y < kFHeight; ++y)
            for (int x = 0; x < kFWidth; ++x)
                EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, fIsInk(x, y) ? 0xFF0000u : 0x0000FFu);
    }
    // The same bytes again, not encoded anew: they share their data.
    EXPECT_EQ(offered.bytes("image/png").constData(), png.constData());
    EXPECT_EQ(offered.bytes("image/bmp").constData(), bmp.constData());
    EXPECT_TRUE(offered.bytes("image/jpeg").isEmpty());
    EXPECT_TRUE(offered.bytes("text/plain").isEmpty());
}

TEST(OfferedPicture, ReadersOnSeveralThreadsGetTheSameFile) {
    OfferedPicture offered(makeCoordinateBitmap(300, 200), 24);
    offered.encodeAhead(); // one more reader, started first
    std::vector<QByteArray> got(8);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < got.size(); ++i)
        readers.emplace_back([&, i] { got[i] = offered.bytes(i % 2 ? "image/bmp" : "image/png"); });
    for (std::thread& t : readers)
        t.join();
    for (std::size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(got[i], got[i % 2]);
    EXPECT_EQ(decoded(got[0]), decoded(got[1]));
}

} // namespace
} // namespace velamo::test
