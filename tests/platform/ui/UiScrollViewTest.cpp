// The scroll view on the 540 x 960 fixture (canvas scale 0.5): a 600 x 400 viewport over 1000
// units of content, so the content moves 0..600 units.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiScrollbar.h"

namespace eng {
namespace {

using test::componentAt;

class UiScroll : public ::testing::Test {
  protected:
    void SetUp() override {
        e = test::makeUiEngine(540, 960);
        e->scenes().loadFileNow(test::uiScene("scroll.json"));
        e->runFrame();
    }
    UiScrollView& view(const char* name = "View") {
        return componentAt<UiScrollView>(*e, (std::string("/Canvas/") + name).c_str());
    }
    UiScrollbar& bar(const char* name = "Bar") {
        return componentAt<UiScrollbar>(*e, (std::string("/Canvas/") + name).c_str());
    }
    // The top of the red block at the content's top, in screen pixels.
    float redTop() {
        return UiEvents::of(*e)
            .screenBox(componentAt<UiRect>(*e, "/Canvas/View/Content/Top"))
            .max.y;
    }
    std::unique_ptr<Engine> e;
};

TEST_F(UiScroll, OffsetStopsAtBothEndsAndStaysWhenTheContentFits) {
    struct {
        const char* name;
        const char* view;
        float set;
        float offset;
    } cases[] = {
        {"above the top", "View", -50.0f, 0.0f},
        {"inside", "View", 250.0f, 250.0f},
        {"past the end", "View", 900.0f, 600.0f},
        {"content fits", "Short", 100.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view(c.view).setOffset(c.set);
        e->runFrame();
        EXPECT_FLOAT_EQ(view(c.view).offset(), c.offset);
    }
    EXPECT_FLOAT_EQ(view().maxOffset(), 600.0f);
    EXPECT_FLOAT_EQ(view("Short").maxOffset(), 0.0f);
    // A bar beside content that fits fills its track and sits at the top.
    EXPECT_FLOAT_EQ(bar("ShortBar").size(), 1.0f);
    EXPECT_FLOAT_EQ(bar("ShortBar").value(), 1.0f);
}

TEST_F(UiScroll, ScrollbarAndViewFollowEachOther) {
    struct {
        const char* name;
        UiDirection direction;
        bool fromBar;  // set the bar's value, else the view's offset
        float set;
        float offset;
        float value;
    } cases[] = {
        {"view at the top", UiDirection::BottomToTop, false, 0.0f, 0.0f, 1.0f},
        {"view in the middle", UiDirection::BottomToTop, false, 300.0f, 300.0f, 0.5f},
        {"view at the end", UiDirection::BottomToTop, false, 600.0f, 600.0f, 0.0f},
        {"bar near the top", UiDirection::BottomToTop, true, 0.75f, 150.0f, 0.75f},
        {"bar at the bottom", UiDirection::BottomToTop, true, 0.0f, 600.0f, 0.0f},
        {"downward bar near the top", UiDirection::TopToBottom, true, 0.25f, 150.0f, 0.25f},
        {"view moves a downward bar", UiDirection::TopToBottom, false, 450.0f, 450.0f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar().direction = c.direction;
        if (c.fromBar)
            bar().setValue(c.set);
        else
            view().setOffset(c.set);
        EXPECT_NEAR(view().offset(), c.offset, 1e-3f);
        EXPECT_NEAR(bar().value(), c.value, 1e-4f);
        EXPECT_FLOAT_EQ(bar().size(), 0.4f);  // 400 of 1000
    }
    // Pressing the bar's track puts the handle there and the view follows.
    bar().direction = UiDirection::BottomToTop;
    glm::vec2 track = UiEvents::of(*e).screenBox(componentAt<UiRect>(*e, "/Canvas/Bar")).centre();
    test::pressAt(*e, track);
    test::releaseAt(*e, track);
    EXPECT_NEAR(bar().value(), 0.5f, 1e-3f);
    EXPECT_NEAR(view().offset(), 300.0f, 1e-2f);
}

TEST_F(UiScroll, DragAndWheelMoveTheContent) {
    const glm::vec2 at{270, 480};  // the viewport's centre
    const float top = redTop();
    struct {
        const char* name;
        float dragPx;  // pointer moved up by this much while held
        float wheel;   // notches, positive away from the user
        float offset;
    } cases[] = {
        {"drag up 50 px", 50.0f, 0.0f, 100.0f},
        {"drag down past the top", -200.0f, 0.0f, 0.0f},
        {"wheel towards the user", 0.0f, -2.0f, 240.0f},
        {"wheel away", 0.0f, 1.0f, 120.0f},
        {"drag far up", 400.0f, 0.0f, 600.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wheel != 0.0f) {
            e->input().feedPointerMove(at);
            e->input().feedWheel(c.wheel);
            e->runFrame();
        } else {
            test::pressAt(*e, at);
            test::moveTo(*e, at + glm::vec2(0, c.dragPx * 0.5f));
            test::moveTo(*e, at + glm::vec2(0, c.dragPx));
            test::releaseAt(*e, at + glm::vec2(0, c.dragPx));
        }
        EXPECT_NEAR(view().offset(), c.offset, 1e-2f);
        EXPECT_NEAR(redTop(), top + c.offset * 0.5f, 0.01f);
        EXPECT_NEAR(bar().value(), 1.0f - c.offset / 600.0f, 1e-4f);
    }
    // A drag on content that fits moves nothing.
    test::pressAt(*e, {270, 780});
    test::releaseAt(*e, {270, 880});
    EXPECT_FLOAT_EQ(view("Short").offset(), 0.0f);
}

TEST_F(UiScroll, ContentOutsideTheViewportIsNeitherDrawnNorHit) {
    auto& render = RenderService::install(*e, RenderMode::Headless);
    UiEvents::of(*e).connect(render);
    auto red = [](Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    auto blue = [](Color32 c) { return c.b > 200 && c.r < 60 && c.g < 60; };
    // Viewport: x 120..420, y 380..580 px. At 300 units the red block is 630..730 px and the
    // blue one 230..330 px, both outside; at the end the blue one is inside, 380..480 px.
    Image start = render.capture();
    EXPECT_TRUE(red(start.at(270, 560)));
    EXPECT_FALSE(blue(start.at(270, 400)));
    view().setOffset(300.0f);
    Image middle = render.capture();
    EXPECT_FALSE(red(middle.at(270, 680)));
    EXPECT_FALSE(blue(middle.at(270, 280)));
    for (const UiHit& h : UiEvents::of(*e).raycast({270, 680}))
        EXPECT_NE(h.element->object().name(), "Top");
    view().setOffset(600.0f);
    Image end = render.capture();
    EXPECT_TRUE(blue(end.at(270, 400)));
    EXPECT_FALSE(blue(end.at(270, 370)));  // the block's lower part is below the viewport
}

TEST_F(UiScroll, LabelContentTakesItsWrappedTextHeight) {
    auto& render = RenderService::install(*e, RenderMode::Headless);
    UiEvents::of(*e).connect(render);
    auto& content = componentAt<UiRect>(*e, "/Canvas/View/Content");
    auto& label = content.object().add<UiLabel>();
    label.fontSize = 40;
    label.text = "一二三四五六七八九十";
    e->runFrame();
    const float one = view().contentHeight();
    EXPECT_GT(one, 40.0f);
    EXPECT_FLOAT_EQ(view().maxOffset(), 0.0f);
    for (int i = 0; i < 5; ++i)
        label.text += label.text;  // 320 characters at 15 a line
    e->runFrame();
    EXPECT_NEAR(view().contentHeight(), one * 22.0f, one * 0.5f);
    EXPECT_NEAR(bar().size(), 400.0f / view().contentHeight(), 1e-4f);
    view().setFraction(1.0f);
    EXPECT_NEAR(view().offset(), view().contentHeight() - 400.0f, 1e-3f);
}

TEST_F(UiScroll, ContentThatIsNotAChildIsReportedAndLeftAlone) {
    auto& other = componentAt<UiRect>(*e, "/Canvas/Short/Content");
    const UiBox before = other.rectInParent();
    view().content = Ref<UiRect>(&other);
    view().setOffset(200.0f);
    e->runFrame();
    EXPECT_TRUE(
        e->log().contains("scroll view /Canvas/View: content /Canvas/Short/Content is "
                          "not a child of the view"));
    EXPECT_EQ(other.rectInParent(), before);
    EXPECT_FLOAT_EQ(view().offset(), 0.0f);
    EXPECT_FLOAT_EQ(bar().size(), 1.0f);
}

}  // namespace
}  // namespace eng
