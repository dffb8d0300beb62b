// The colour swatches of the tool column stand out on any palette: each has a one-pixel
// frame in the palette's text colour, whatever colour it shows.
#include "editor/readouts.h"

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace velamo {
namespace {

QPalette paletteOf(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

TEST(SwatchFrame, EachSwatchIsFramedInTheTextColourAndFilledInsideWithItsColour) {
    const QColor grey(239, 239, 239);
    const struct {
        const char* what;
        QPalette palette;
        const char* swatch;
        QColor shown;
    } cases[] = {
        {"black pen on a dark palette", paletteOf(QColor(34, 34, 34), QColor(230, 230, 230)),
         "lblcizgi_rengi", Qt::black},
        {"the panel's grey under the cursor", paletteOf(grey, Qt::black), "xC_", grey},
        {"black under the cursor on a dark palette",
         paletteOf(QColor(34, 34, 34), QColor(230, 230, 230)), "xC_", Qt::black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget panel;
        panel.setPalette(c.palette);
        panel.resize(73, 500);
        Readouts readouts(panel, 73, 40);
        const Colour shown = rgb(c.shown.red(), c.shown.green(), c.shown.blue());
        readouts.setPenColour(shown);
        readouts.showCursor(0, 0, shown, 0);
        auto* swatch = panel.findChild<QLabel*>(QLatin1String(c.swatch));
        ASSERT_TRUE(swatch);
        const QImage image = swatch->grab().toImage();
        const QRgb text = c.palette.color(QPalette::WindowText).rgb();
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
              QPoint(right / 2, 0), QPoint(0, bottom / 2)})
            EXPECT_EQ(image.pixel(corner), text) << corner.x() << "," << corner.y();
        for (const QPoint inside : {QPoint(1, 1), QPoint(right - 1, bottom - 1)})
            EXPECT_EQ(image.pixel(inside), c.shown.rgb()) << inside.x() << "," << inside.y();
    }
}

} // namespace
} // namespace velamo
