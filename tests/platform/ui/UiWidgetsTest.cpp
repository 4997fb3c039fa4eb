/*
 * Checks fading, toggle groups, scrollbars and image fills. The fade tests create a single widget
 * in a bare engine, while the fixture's tests load a scene and reach its widgets by path under
 * /Canvas. Widgets are driven both by pointer events, with a frame run after each step, and by
 * direct calls that need no frame.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiScrollbar.h"
#include "platform/ui/UiToggle.h"

namespace eng {
namespace {

using test::componentAt;

class UiWidgets : public ::testing::Test {
  protected:
    void SetUp() override {
        e = test::makeUiEngine();
        // Loading takes effect at once and no frame is run here, so a test's first checks see the
        // widgets as the scene left them.
        e->scenes().loadFileNow(test::uiScene("widgets.json"));
    }
    UiToggle& toggle(const char* name) {
        return componentAt<UiToggle>(*e, (std::string("/Canvas/") + name).c_str());
    }
    std::unique_ptr<Engine> e;
};

TEST(UiFade, ChangesRenderedOpacityNotTheColour) {
    struct {
        const char* name;
        UiClock clock;
        float timeScale;
        float alphaAfterHalf;  // after half of a 1 s fade from 1 to 0
    } cases[] = {
        {"GameTime", UiClock::Game, 1.0f, 0.5f},
        {"GameTimeStopsWhilePaused", UiClock::Game, 0.0f, 1.0f},
        {"RealTimeRunsWhilePaused", UiClock::Real, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = test::makeUiEngine();
        auto& label = e->createObject("Label").add<UiLabel>();
        label.color = {0.2f, 0.4f, 0.6f, 0.8f};
        const Color original = label.color;
        e->runFrame();
        e->time().setTimeScale(c.timeScale);
        label.fadeOpacity(0.0f, 1.0f, c.clock);
        // 30 frames of 1/60 s are half a second: a 1 s fade from 1 to 0 reaches 0.5 if its clock
        // runs and stays at 1 if it stands still.
        for (int i = 0; i < 30; ++i)
            e->runFrame();
        EXPECT_EQ(label.color, original);
        EXPECT_NEAR(label.fadeOpacity(), c.alphaAfterHalf, 1e-3f);
        Color shown = label.renderedColor();
        // The fade multiplies the colour's own alpha instead of replacing it: halfway through, 0.8
        // * 0.5 gives 0.4.
        EXPECT_NEAR(shown.a, original.a * c.alphaAfterHalf, 1e-3f);
        EXPECT_FLOAT_EQ(shown.r, original.r);
    }
}

TEST(UiFade, NewFadeStartsFromTheCurrentOpacity) {
    auto e = test::makeUiEngine();
    auto& img = e->createObject("Image").add<UiImage>();
    e->runFrame();
    // 0.01 s is shorter than one frame, so the single frame below finishes this fade and the
    // opacity must land on 0 exactly.
    img.fadeOpacity(0.0f, 0.01f);
    e->runFrame();
    EXPECT_FLOAT_EQ(img.fadeOpacity(), 0.0f);
    img.fadeOpacity(1.0f, 1.0f);
    for (int i = 0; i < 15; ++i)
        e->runFrame();
    // 15 frames are a quarter of the 1 s fade, so starting from 0 it stands at 0.25. A fade that
    // started again from full opacity would read 1 here.
    EXPECT_NEAR(img.fadeOpacity(), 0.25f, 1e-3f);
    EXPECT_EQ(img.color, Color::white());
}

TEST_F(UiWidgets, ToggleGroupKeepsOneOnInJoinOrder) {
    UiToggle &easy = toggle("Easy"), &normal = toggle("Normal"), &hard = toggle("Hard");
    auto& group = componentAt<UiToggleGroup>(*e, "/Canvas/Group");
    EXPECT_EQ(group.toggles(), (std::vector<UiToggle*>{&easy, &normal, &hard}));
    EXPECT_EQ(group.activeToggles(), std::vector<UiToggle*>{&easy});

    test::pressAt(*e, {540, 960});  // Normal sits at the centre
    test::releaseAt(*e, {540, 960});
    EXPECT_EQ(group.activeToggles(), std::vector<UiToggle*>{&normal});
    EXPECT_FALSE(componentAt<UiImage>(*e, "/Canvas/Easy/Mark").enabled());
    EXPECT_TRUE(componentAt<UiImage>(*e, "/Canvas/Normal/Mark").enabled());

    normal.onClick();  // clicking the one that is on leaves it on
    EXPECT_TRUE(normal.isOn());
    // Only with this set may a click leave the group with no toggle on.
    group.allowSwitchOff = true;
    normal.onClick();
    EXPECT_TRUE(group.activeToggles().empty());

    // The group has none on at this point. Turning on Hard and then Easy shows that setOn(), like
    // a click, switches the other one off.
    hard.setOn(true);
    easy.setOn(true);
    EXPECT_EQ(group.activeToggles(), std::vector<UiToggle*>{&easy});
    // An inactive toggle drops out of the group's list and the remaining ones keep their order.
    hard.object().setActive(false);
    EXPECT_EQ(group.toggles(), (std::vector<UiToggle*>{&easy, &normal}));
}

TEST_F(UiWidgets, ScrollbarHandleFollowsValueAndSize) {
    auto& bar = componentAt<UiScrollbar>(*e, "/Canvas/Bar");
    UiRect& handle = componentAt<UiRect>(*e, "/Canvas/Bar/Handle");
    // The handle covers size of the track, and value places it within the remaining 1 - size. With
    // value 0.5 and size 0.25 it starts at 0.5 * 0.75 = 0.375 and ends at 0.625. RightToLeft
    // mirrors this, so value 1 with size 0.2 gives 0..0.2. lo and hi are the handle's anchors as
    // fractions of the track.
    struct {
        UiDirection dir;
        float value, size;
        glm::vec2 lo, hi;
    } cases[] = {
        {UiDirection::LeftToRight, 0.5f, 0.25f, {0.375f, 0}, {0.625f, 1}},
        {UiDirection::LeftToRight, 0.0f, 0.2f, {0, 0}, {0.2f, 1}},
        {UiDirection::LeftToRight, 1.0f, 0.2f, {0.8f, 0}, {1, 1}},
        {UiDirection::RightToLeft, 1.0f, 0.2f, {0, 0}, {0.2f, 1}},
        {UiDirection::BottomToTop, 1.0f, 0.5f, {0, 0.5f}, {1, 1}},
        {UiDirection::LeftToRight, 3.0f, 1.5f, {0, 0}, {1, 1}},  // both clamped
    };
    for (const auto& c : cases) {
        bar.direction = c.dir;
        bar.setSize(c.size);
        bar.setValue(c.value);
        // Places the handle straight away, so the anchors can be read without running a frame.
        bar.updateHandle();
        EXPECT_NEAR(handle.anchorMin().x, c.lo.x, 1e-5f);
        EXPECT_NEAR(handle.anchorMin().y, c.lo.y, 1e-5f);
        EXPECT_NEAR(handle.anchorMax().x, c.hi.x, 1e-5f);
        EXPECT_NEAR(handle.anchorMax().y, c.hi.y, 1e-5f);
    }
    // The bar still holds the last case, set with 3.0 and 1.5; the stored numbers are clamped too,
    // not just the handle.
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    EXPECT_FLOAT_EQ(bar.size(), 1.0f);
}

TEST_F(UiWidgets, DraggingTheScrollbarMovesItsValue) {
    auto& bar = componentAt<UiScrollbar>(*e, "/Canvas/Bar");
    std::vector<float> seen;
    // Added before the press, since the press itself already moves the value and has to be
    // counted.
    bar.addValueListener([&](float v) { seen.push_back(v); });
    // The bar spans the screen's width at the bottom; the handle is a quarter of it.
    test::pressAt(*e, {135, 20});
    // The handle is centred on the pointer. It is 270 of 1080 px wide, so its left edge can travel
    // 810 px: a pointer at 135 puts that edge at 0, at 945 it is at 810 (value 1), and at 540 it
    // is at 405 (value 0.5).
    EXPECT_NEAR(bar.value(), 0.0f, 1e-4f);
    test::moveTo(*e, {945, 20});
    EXPECT_NEAR(bar.value(), 1.0f, 1e-4f);
    test::moveTo(*e, {540, 20});
    EXPECT_NEAR(bar.value(), 0.5f, 1e-4f);
    test::releaseAt(*e, {540, 20});
    // One call for each of the three pointer positions; the release feeds a move to the same spot
    // and adds none.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(UiWidgets, ImageFillIsClampedAndShowsItsPart) {
    auto& ink = componentAt<UiImage>(*e, "/Canvas/Ink");
    EXPECT_FLOAT_EQ(ink.fillAmount(), 0.6f);
    ink.setFillAmount(1.7f);
    EXPECT_FLOAT_EQ(ink.fillAmount(), 1.0f);
    ink.setFillAmount(-0.2f);
    EXPECT_FLOAT_EQ(ink.fillAmount(), 0.0f);

    UiBox whole{{0, 0}, {600, 40}};
    // At a fill of 0.25 the part is 150 of 600 wide or 10 of 40 high. Origin 1 measures it from
    // the far side, giving 450..600 or 30..40. A radial fill cannot be expressed as a smaller box,
    // so the whole box is returned.
    struct {
        UiFill fill;
        int origin;
        UiBox part;
    } cases[] = {{UiFill::Horizontal, 0, {{0, 0}, {150, 40}}},
                 {UiFill::Horizontal, 1, {{450, 0}, {600, 40}}},
                 {UiFill::Vertical, 0, {{0, 0}, {600, 10}}},
                 {UiFill::Vertical, 1, {{0, 30}, {600, 40}}},
                 {UiFill::Radial, 0, whole}};
    ink.setFillAmount(0.25f);
    for (const auto& c : cases) {
        ink.fill = c.fill;
        ink.fillOrigin = c.origin;
        EXPECT_EQ(ink.filledPart(whole), c.part);
    }
}

}  // namespace
}  // namespace eng
