// A window's frame is kept inside the screen's available area.
#include "widgets/screen_fit.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

TEST(FittedFrame, MovesAsLittleAsItMustAndShrinksOnlyWhatIsTooLarge) {
    const QRect screen(0, 0, 1366, 768);
    const struct {
        const char* name;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"inside", {100, 50, 604, 600}, {100, 50, 604, 600}},
        {"title above the screen", {232, -26, 906, 700}, {232, 0, 906, 700}},
        // At 1.5 x on 1366 x 768 the design's 604 x 575 plus a frame is 910 x 892.
        {"taller than the screen, centred", {228, -62, 910, 892}, {228, 0, 910, 768}},
        {"past the right and the bottom", {1300, 700, 300, 200}, {1066, 568, 300, 200}},
        {"past the left", {-40, 10, 300, 200}, {0, 10, 300, 200}},
        {"larger both ways", {-10, -10, 2000, 1000}, {0, 0, 1366, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedFrame(c.frame, screen), c.fitted);
    }
    // A panel at the top and at the left take their part of the screen.
    EXPECT_EQ(fittedFrame({232, -26, 906, 700}, {40, 28, 1326, 740}), QRect(232, 28, 906, 700));
    EXPECT_EQ(fittedFrame({10, 10, 300, 200}, {40, 28, 1326, 740}), QRect(40, 28, 300, 200));
}

} // namespace
} // namespace velamo
