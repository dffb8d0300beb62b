// The program's own icon, carried in the program.
#include "widgets/program_icon.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace velamo {
namespace {

// Renders the program icon at four sizes and counts its fully opaque pixels, so that an icon which
// loads but draws nothing fails too.
TEST(ProgramIcon, IsDrawnAtTheUsualSizesAndShowsSomething) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size, size).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        // At size 16, more than 64 of the 256 pixels must be opaque.
        EXPECT_GT(opaque, size * size / 4);
    }
}

} // namespace
} // namespace velamo
