// The window's event conversions (the SDL side only forwards numbers into these), and the
// window's event pump itself on SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/input/WindowInput.h"
#include "platform/render/RenderBackend.h"
#include "support/QuietEngine.h"

namespace eng {
namespace {

// One row of the conversion table. The input is a point in window units with y counted down from
// the top, and the expected result is in drawable pixels with y counted up from the bottom.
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
    // Each axis is scaled by drawable size over window size, then y is flipped against the
    // drawable height. In the HiDPI row both factors are 2, so (100, 200) becomes x = 200 and y =
    // 1920 - 400 = 1520.
    for (const PointCase& c : cases) {
        glm::vec2 s = windowToScreen(c.window, c.windowSize, c.drawable);
        EXPECT_EQ(s, c.screen) << c.name;
    }
    // Touches arrive as fractions of the window, so x = 0.25 * 540 = 135 and y = 960 - 0.25 * 960
    // = 720.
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
    // The queries read what the last latch published. The press and the later move of finger 1
    // fall into the same latch, so the pointer counts as newly down although it has already moved.
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(20, 30));
    EXPECT_EQ(in.pointerPressPosition(), glm::vec2(10, 10));  // where the press began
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
    EXPECT_EQ(in.pointerPressPosition(), glm::vec2(5, 6));
}

void push(SDL_Event e) {
    SDL_PushEvent(&e);
}

SDL_Event keyEvent(SDL_Keycode key, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event textEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short of the array, so the text ends in
    // a null even when it has to be cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// The driver variable is set without overwriting, so a driver already chosen in the environment
// stays. If no backend can be made there, the test is skipped instead of failing.
TEST(WindowInput, ThePumpKeepsThePressPointRepeatsAndTextWhileAFieldAsks) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto engine = ::test::quietEngine();
    std::unique_ptr<RenderBackend> window;
    try {
        window = makeWindowBackend(*engine, {});
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no window: " << e.what();
    }
    Input& in = engine->input();
    // A quick drag: the press and its first move in one pump.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    push(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 200;
    push(move);
    push(textEvent("x"));  // no field holds the keyboard: not typed
    push(keyEvent(SDLK_BACKSPACE, false));
    push(keyEvent(SDLK_BACKSPACE, true));
    ASSERT_TRUE(window->pumpEvents(*engine));
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPressPosition(), glm::vec2(10, 960 - 20));
    EXPECT_EQ(in.pointerPosition(), glm::vec2(100, 960 - 200));
    EXPECT_EQ(in.typedText(), "");
    EXPECT_TRUE(in.keyDown(Key::Backspace));
    EXPECT_EQ(in.keyPresses(Key::Backspace), 2) << "the repeat counts as a press, not a new down";

    // The request alone does not reach the window. A pump has to run between it and the text
    // events, or they would still be dropped as the "x" above was.
    in.requestTextInput(true);
    window->pumpEvents(*engine);  // turns the window's text input on
    push(textEvent("关卡"));
    push(textEvent("/a"));
    window->pumpEvents(*engine);
    in.latch();
    EXPECT_EQ(in.typedText(), "关卡/a");
    EXPECT_TRUE(in.textInput());

    in.requestTextInput(false);
    window->pumpEvents(*engine);
    push(textEvent("y"));
    window->pumpEvents(*engine);
    in.latch();
    EXPECT_EQ(in.typedText(), "");
}

}  // namespace
}  // namespace eng
