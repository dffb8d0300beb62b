// The display's depth, asked of the screen, and its override for tests.
#include "platform/display_depth.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

TEST(DisplayDepth, OffscreenIs24AndOverridesNest) {
    setDisplayDepthOverride(std::nullopt);
    EXPECT_EQ(displayDepth(), 24); // the tests run on the offscreen platform
    {
        ScopedDisplayDepth outer(16);
        EXPECT_EQ(displayDepth(), 16);
        {
            ScopedDisplayDepth inner(15);
            EXPECT_EQ(displayDepth(), 15);
        }
        EXPECT_EQ(displayDepth(), 16);
    }
    EXPECT_EQ(displayDepth(), 24);
}

} // namespace
} // namespace velamo
