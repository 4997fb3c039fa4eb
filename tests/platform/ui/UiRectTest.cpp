/*
 * Checks how anchors, offsets, pivot and size turn into boxes, first in the parent's space and
 * then in screen pixels. Table cases build the same rect from scene data and through setters and
 * expect identical results at two screen sizes. Further tests edit a live rect by resizing it,
 * moving its node or resizing its parent, then check that the box follows. The last ones cover the
 * canvas scale, which links canvas units to pixels. Boxes are kept as min and max corners, with y
 * growing upwards.
 */
#include "platform/ui/UiRect.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/UiCanvas.h"

namespace eng {
namespace {

using test::makeUiEngine;

// A child of a 1080 x 1920 canvas (pivot at its centre). Expected boxes are in the canvas's
// space; at scale 1 the screen box is that box moved by (540, 960).
struct RectCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot;
    bool byOffsets;  // offsets given, else anchored position and size
    glm::vec2 a, b;  // offsetMin/offsetMax or anchoredPosition/size
    UiBox expected;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

// In StretchedOffCentrePivot the anchors span x -432..0 and y -576..192 of the canvas. The size is
// added to that span: 432 + 20 = 452 wide, 768 + 40 = 808 high. Pivot (0, 1) is the top left
// corner, at (-432 + 10, 192 - 10) = (-422, 182), so the box runs to x 30 and down to y -626. The
// last case reaches the same box by offsets: -432 + 10 = -422 and 0 + 30 = 30 in x, -576 - 50 =
// -626 and 192 - 10 = 182 in y.
const RectCase kRectCases[] = {
    {"CentredPoint",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     false,
     {0, 0},
     {200, 100},
     {{-100, -50}, {100, 50}}},
    {"TopRightCorner",
     {1, 1},
     {1, 1},
     {1, 1},
     false,
     {-20, -30},
     {200, 100},
     {{320, 830}, {520, 930}}},
    {"StretchedWithMargins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     true,
     {20, 40},
     {-20, -40},
     {{-520, -920}, {520, 920}}},
    {"StretchedAlongBottom",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     false,
     {0, 10},
     {-100, 160},
     {{-490, -950}, {490, -790}}},
    {"OffCentrePivot",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.25f, 0.75f},
     false,
     {100, 0},
     {400, 200},
     {{0, -150}, {400, 50}}},
    {"StretchedOffCentrePivot",
     {0.1f, 0.2f},
     {0.5f, 0.6f},
     {0, 1},
     false,
     {10, -10},
     {20, 40},
     {{-422, -626}, {30, 182}}},
    {"StretchedOffCentrePivotByOffsets",
     {0.1f, 0.2f},
     {0.5f, 0.6f},
     {0, 1},
     true,
     {10, -50},
     {30, -10},
     {{-422, -626}, {30, 182}}},
};

// The tolerance is a parameter because boxes that went through an uneven canvas scale pick up more
// rounding.
void expectBox(const UiBox& got, const UiBox& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.min.x, want.min.x, tol);
    EXPECT_NEAR(got.min.y, want.min.y, tol);
    EXPECT_NEAR(got.max.x, want.max.x, tol);
    EXPECT_NEAR(got.max.y, want.max.y, tol);
}

// Two numbers in braces become a JSON array, the form in which the scene data gives its vectors.
nlohmann::json vec(glm::vec2 v) {
    return {v.x, v.y};
}

class UiRectLayout : public ::testing::TestWithParam<RectCase> {};

// Builds the same element in code and from a scene description (keys load in sorted order, so
// the pivot arrives after the anchored position) and checks both land on the expected box.
TEST_P(UiRectLayout, RectFromAnchorsOffsetsAndPivot) {
    const RectCase& c = GetParam();
    nlohmann::json rect = {{"type", "UiRect"},
                           {"anchorMin", vec(c.anchorMin)},
                           {"anchorMax", vec(c.anchorMax)},
                           {"pivot", vec(c.pivot)}};
    if (c.byOffsets) {
        rect["offsetMin"] = vec(c.a);
        rect["offsetMax"] = vec(c.b);
    } else {
        rect["anchoredPosition"] = vec(c.a);
        rect["size"] = vec(c.b);
    }
    nlohmann::json entry = {
        {"name", "Canvas"},
        {"components", {{{"type", "UiCanvas"}}, {{"type", "UiRect"}}}},
        {"children", {{{"name", "FromFile"}, {"components", {rect}}}, {{"name", "FromCode"}}}}};

    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale == 1 ? "screen 1080x1920" : "screen 540x960");
        auto e = makeUiEngine(1080 / scale, 1920 / scale);
        Object& canvas = e->scenes().buildHeld(entry, nullptr, "inline.json");
        e->activate(canvas);
        UiRect& code = canvas.findChild("FromCode")->add<UiRect>();
        // The pivot goes first because setPivot() keeps the box in place. Set last in
        // OffCentrePivot, it would leave the box at x -100..300, placed by a centred pivot,
        // instead of 0..400.
        code.setPivot(c.pivot);
        code.setAnchorMin(c.anchorMin);
        code.setAnchorMax(c.anchorMax);
        if (c.byOffsets) {
            code.setOffsetMin(c.a);
            code.setOffsetMax(c.b);
        } else {
            code.setAnchoredPosition(c.a);
            code.setSize(c.b);
        }
        e->runFrame();
        // Shifts the box from the canvas centre to the screen's origin and then scales it. For
        // CentredPoint on the half-size screen, min is ((-100 + 540) / 2, (-50 + 960) / 2) = (220,
        // 455).
        UiBox screenWant{(c.expected.min + glm::vec2(540, 960)) / float(scale),
                         (c.expected.max + glm::vec2(540, 960)) / float(scale)};
        for (const char* which : {"FromFile", "FromCode"}) {
            SCOPED_TRACE(which);
            UiRect& r = *canvas.findChild(which)->get<UiRect>();
            expectBox(r.rectInParent(), c.expected);
            // The node sits at the pivot point, not at the centre of the box. For OffCentrePivot
            // that is (0 + 400 * 0.25, -150 + 200 * 0.75) = (100, 0).
            glm::vec2 pivotAt = c.expected.min + c.expected.size() * c.pivot;
            EXPECT_NEAR(r.object().localPosition().x, pivotAt.x, 1e-3f);
            EXPECT_NEAR(r.object().localPosition().y, pivotAt.y, 1e-3f);
            expectBox(UiEvents::of(*e).screenBox(r), screenWant);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UiRectLayout, ::testing::ValuesIn(kRectCases),
                         [](const auto& info) { return std::string(info.param.name); });

class UiRectEditing : public ::testing::Test {
  protected:
    void SetUp() override {
        e = makeUiEngine();
        Object& canvas = e->createObject("Canvas");
        canvas.add<UiRect>();
        canvas.add<UiCanvas>();
        r = &e->createObject("Box", &canvas).add<UiRect>();
        e->runFrame();
    }
    std::unique_ptr<Engine> e;
    // Borrowed from the engine, which owns the object; valid only while the box exists.
    UiRect* r = nullptr;
};

TEST_F(UiRectEditing, SettingSizeKeepsThePivotPointInPlace) {
    struct {
        glm::vec2 pivot;
        UiBox expected;
    } cases[] = {{{0.5f, 0.5f}, {{-100, -75}, {100, 75}}}, {{0, 0}, {{-50, -50}, {150, 100}}}};
    for (const auto& c : cases) {
        // This gives a box centred on the origin only while the pivot is still (0.5, 0.5). The (0,
        // 0) case therefore comes last; one added after it would have to restore the pivot first.
        r->setAnchoredPosition({0, 0});
        r->setSize({100, 100});
        r->setPivot(c.pivot);  // keeps the 100 x 100 box centred on the origin
        // Growth starts at the pivot: with (0, 0) the corner stays at (-50, -50) and the far one
        // moves to (-50 + 200, -50 + 150) = (150, 100).
        r->setSize({200, 150});
        expectBox(r->rectInParent(), c.expected);
    }
}

TEST_F(UiRectEditing, MovingTheNodeMovesTheRect) {
    r->setAnchoredPosition({10, 20});
    e->runFrame();
    glm::vec3 p = r->object().localPosition();
    r->object().setLocalPosition(p + glm::vec3(30, -5, 0));
    // The new position is visible before the next frame: (10 + 30, 20 - 5) = (40, 15). After that
    // frame the 100 x 100 box is centred there.
    EXPECT_EQ(r->anchoredPosition(), glm::vec2(40, 15));
    e->runFrame();
    expectBox(r->rectInParent(), {{-10, -35}, {90, 65}});
}

TEST_F(UiRectEditing, ParentResizeReflowsStretchedChild) {
    UiRect& child = e->createObject("Fill", &r->object()).add<UiRect>();
    child.setAnchorMin({0, 0});
    child.setAnchorMax({1, 1});
    child.setOffsetMin({5, 5});
    child.setOffsetMax({-5, -5});
    // Only the parent is changed; the child has to follow through its anchors. It becomes 300 - 10
    // = 290 by 100 - 10 = 90, which is 145 and 45 to either side of the screen centre.
    r->setSize({300, 100});
    e->runFrame();
    expectBox(UiEvents::of(*e).screenBox(child), {{540 - 145, 960 - 45}, {540 + 145, 960 + 45}});
}

TEST(UiCanvasScale, SameLookOnAnyScreen) {
    struct {
        glm::vec2 screen;
        // 0 takes the width ratio, 1 the height ratio, and values between blend the two as powers.
        // At 0.5 that is the geometric mean: 2160 x 1920 has ratios 2 and 1, giving sqrt(2), and
        // 960 x 540 gives sqrt(0.8889 * 0.28125) = 0.5.
        float match;
        float expected;
    } cases[] = {
        {{1080, 1920}, 0.5f, 1.0f}, {{540, 960}, 0.5f, 0.5f},
        {{960, 540}, 0.5f, 0.5f},   {{1440, 1920}, 0.0f, 4 / 3.f},
        {{1440, 1920}, 1.0f, 1.0f}, {{2160, 1920}, 0.5f, std::sqrt(2.f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(UiCanvas::scaleFor(c.screen, {1080, 1920}, c.match), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(UiCanvasScale, CornerElementSticksToTheScreenCorner) {
    // Two portrait shapes and one landscape, so the corner must hold when the screen's proportions
    // change and not just its size.
    for (glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(1280, 720), glm::ivec2(800, 1600)}) {
        auto e = makeUiEngine(screen.x, screen.y);
        Object& canvas = e->createObject("Canvas");
        UiCanvas& cv = canvas.add<UiCanvas>();  // adds its own rect
        UiRect& r = e->createObject("Corner", &canvas).add<UiRect>();
        r.setAnchorMin({1, 1});
        r.setAnchorMax({1, 1});
        r.setPivot({1, 1});
        r.setAnchoredPosition({0, 0});
        r.setSize({160, 160});
        e->runFrame();
        // Taken from the canvas because it differs with the screen; the element's 160 units then
        // cover 160 * k pixels left of and below the top right corner.
        float k = cv.scaleFactor();
        expectBox(UiEvents::of(*e).screenBox(r),
                  {{screen.x - 160 * k, screen.y - 160 * k}, glm::vec2(screen)}, 1e-2f);
    }
}

}  // namespace
}  // namespace eng
