// The window's event conversions (the SDL side only forwards numbers into these).
#include <gtest/gtest.h>

#include "platform/input/WindowInput.h"

namespace eng {
namespace {

struct PointCase {
    const char* name;
    glm::vec2 window;
    glm::ivec2 windowSize, drawable;
    glm::vec2 screen;
};

TEST(WindowInput, WindowPointsBecomeBottomLeftDrawablePixels) {
    const PointCase cases[] = {
        {"top-left corner", {0, 0}, {540, 960}, {540, 960}, {0, 960}},
        {"bottom-right corner", {540, 960}, {540, 960}, {540, 960}, {540, 0}},
        {"inside", {100, 200}, {540, 960}, {540, 960}, {100, 760}},
        {"HiDPI doubles", {100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},
    };
    for (const PointCase& c : cases) {
        glm::vec2 s = windowToScreen(c.window, c.windowSize, c.drawable);
        EXPECT_EQ(s, c.screen) << c.name;
    }
    EXPECT_EQ(touchToScreen({0.25f, 0.25f}, {540, 960}), glm::vec2(135, 720));
}

TEST(WindowInput, OrientationFollowsTheAspect) {
    EXPECT_EQ(orientationOf({540, 960}), Orientation::Portrait);
    EXPECT_EQ(orientationOf({960, 540}), Orientation::LandscapeLeft);
}

TEST(WindowInput, OnlyTheFirstFingerDrivesThePointer) {
    Input in;
    PrimaryPointer p(in);
    p.down(1, {10, 10});
    p.down(2, {300, 300});  // a second finger: ignored
    p.move(2, {310, 310});
    p.move(1, {20, 30});
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(20, 30));
    p.up(2);
    in.latch();
    EXPECT_TRUE(in.pointerHeld());
    p.up(1);
    in.latch();
    EXPECT_TRUE(in.pointerUp());
    p.down(2, {5, 6});  // free again: any finger may take over
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(5, 6));
}

}  // namespace
}  // namespace eng
