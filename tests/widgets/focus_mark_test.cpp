// The focus mark stands out in the palette's text colour, on a dark palette as on a light one,
// and only while the control has the focus.
#include "widgets/focus_mark.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

// Pixels of the text colour along the top edge of the mark, two pixels in.
int markDots(QToolButton& button) {
    const QImage look = button.grab().toImage();
    const QRgb text = button.palette().color(QPalette::WindowText).rgb();
    int dots = 0;
    for (int x = 2; x < look.width() - 2; ++x)
        dots += look.pixel(x, 2) == text;
    return dots;
}

TEST(FocusMark, ShowsInTheTextColourWhileFocused) {
    struct Case {
        const char* palette;
        QColor window;
        QColor text;
    };
    const Case cases[] = {
        {"light", QColor(0xF0, 0xF0, 0xF0), QColor(0x00, 0x00, 0x00)},
        {"dark", QColor(0x42, 0x42, 0x45), QColor(0xFF, 0xFF, 0xFF)},
    };
    for (const Case& c : cases) {
        QWidget column;
        QPalette colours = column.palette();
        colours.setColor(QPalette::Window, c.window);
        colours.setColor(QPalette::Button, c.window);
        colours.setColor(QPalette::WindowText, c.text);
        column.setPalette(colours);
        auto* button = new QToolButton(&column);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setGeometry(3, 3, 25, 25);
        auto* other = new QToolButton(&column);
        other->setFocusPolicy(Qt::TabFocus);
        other->setGeometry(30, 3, 25, 25);
        showFocusMark(button);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&column));

        button->setFocus(Qt::TabFocusReason);
        // A dotted line: every third pixel of the 21 along the edge.
        EXPECT_GE(markDots(*button), 7) << c.palette;
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(markDots(*button), 0) << c.palette;
    }
}

} // namespace
} // namespace velamo
