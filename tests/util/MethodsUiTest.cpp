/*
 * Runs the UI helpers of Methods on real rectangles, canvases and toggles in an engine built with
 * the quiet test configuration, then compares the geometry, log lines or exceptions that come out.
 * The fixture builds a new engine, panel and item for every test, so nothing carries over from one
 * test to the next. Rows of a table share those objects within a test, so the state a row relies
 * on is set again around its calls. Item boxes are compared in the panel's coordinates, whose
 * origin is the panel's centre.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiToggle.h"
#include "support/QuietEngine.h"
#include "util/Methods.h"

namespace {

using eng::Object;
using eng::UiRect;

void expectVec2Near(glm::vec2 a, glm::vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

class MethodsUi : public ::testing::Test {
  protected:
    MethodsUi() {
        // A 400 x 200 panel, its pivot at its centre, with one element inside.
        panel.setOffsetMin({-200.0f, -100.0f});
        panel.setOffsetMax({200.0f, 100.0f});
    }
    UiRect& element(const char* name, Object* parent) {
        return engine.createObject(name, parent).add<UiRect>();
    }
    // Counts only entries at error level whose text matches exactly; each match adds 1 through the
    // bool.
    int errorLines(const std::string& text) {
        int n = 0;
        for (const auto& l : engine.log().entries())
            n += l.level == eng::LogLevel::Error && l.text == text;
        return n;
    }

    // The order of these three members matters: the initialisers of panel and item create objects
    // in the engine, and item also needs the panel's object as its parent.
    eng::Engine engine{test::quietConfig({.width = 1080, .height = 1920})};
    UiRect& panel = element("Panel", nullptr);
    UiRect& item = element("Item", &panel.object());
};

// ---- SetAnchorToCorners --------------------------------------------------------------------

TEST_F(MethodsUi, AnchorsMoveOntoTheCornersAndTheRectangleStays) {
    struct Row {
        const char* name;
        glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        glm::vec2 newMin, newMax;
    };
    // In the centred row the anchor lies at (200, 100) from the panel's bottom left corner, so the
    // item's left edge is at 200 - 50 = 150 and 150 / 400 = 0.375; its bottom is at 100 - 20 = 80
    // and 80 / 200 = 0.4. With margins, 40 / 400 gives 0.1 and 190 / 200 gives 0.95.
    const Row rows[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {-50, -20},
         {50, 20},
         {0.375f, 0.4f},
         {0.625f, 0.6f}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {40, 10},
         {-40, -10},
         {0.1f, 0.05f},
         {0.9f, 0.95f}},
        {"already on its corners",
         {0.2f, 0.3f},
         {0.6f, 0.7f},
         {0, 0},
         {0, 0},
         {0.2f, 0.3f},
         {0.6f, 0.7f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        item.setAnchorMin(r.anchorMin);
        item.setAnchorMax(r.anchorMax);
        item.setOffsetMin(r.offsetMin);
        item.setOffsetMax(r.offsetMax);
        eng::UiBox before = item.rectInParent();
        Methods::SetAnchorToCorners(&item);
        expectVec2Near(item.anchorMin(), r.newMin, 1e-5f);
        expectVec2Near(item.anchorMax(), r.newMax, 1e-5f);
        expectVec2Near(item.offsetMin(), {0, 0});
        expectVec2Near(item.offsetMax(), {0, 0});
        expectVec2Near(item.rectInParent().min, before.min);
        expectVec2Near(item.rectInParent().max, before.max);
        // Now it stretches with its parent.
        panel.setOffsetMax({400.0f, 100.0f});
        // The panel is now 600 wide. In the centred row the anchors span a quarter of it, so the
        // item goes from 100 to 150; with both anchors still at the centre it would have stayed at
        // 100.
        EXPECT_GT(item.rectInParent().width(), before.width());
        // Back to 400 wide, because the next row's expected anchors are fractions of that width.
        panel.setOffsetMax({200.0f, 100.0f});
    }
    EXPECT_TRUE(engine.log().entries().empty());
}

TEST_F(MethodsUi, AZeroSizedParentChangesNothingAndNamesTheChildOncePerZeroSide) {
    struct Row {
        const char* name;
        glm::vec2 parentSize;
        int widthLines, heightLines;
    };
    const Row rows[] = {
        {"zero width and height", {0, 0}, 1, 1},
        {"zero width", {0, 200}, 1, 0},
        {"zero height", {400, 0}, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Entries of the previous row would otherwise be counted again in this one.
        engine.log().clearEntries();
        panel.setOffsetMin(-r.parentSize * 0.5f);
        panel.setOffsetMax(r.parentSize * 0.5f);
        item.setOffsetMin({-50, -20});
        item.setOffsetMax({50, 20});
        Methods::SetAnchorToCorners(&item);
        EXPECT_EQ(errorLines("Item has 0 width."), r.widthLines);
        EXPECT_EQ(errorLines("Item has 0 height."), r.heightLines);
        // The total shows that nothing was logged besides the expected lines.
        EXPECT_EQ(engine.log().entries().size(), std::size_t(r.widthLines + r.heightLines));
        // One zero side blocks both axes: with a parent of 0 x 200 the vertical anchors could be
        // worked out, yet they stay at 0.5 too.
        expectVec2Near(item.anchorMin(), {0.5f, 0.5f});
        expectVec2Near(item.offsetMin(), {-50, -20});
        expectVec2Near(item.offsetMax(), {50, 20});
    }
}

// Covers three ways to have no parent rectangle: no parent at all, a parent object without a
// UiRect, and no rectangle passed in.
TEST_F(MethodsUi, AnchoringWithoutAParentRectangleIsAnError) {
    EXPECT_THROW(Methods::SetAnchorToCorners(&panel), eng::MissingObjectError);
    Object& plain = engine.createObject("Plain");
    UiRect& orphan = element("Orphan", &plain);
    EXPECT_THROW(Methods::SetAnchorToCorners(&orphan), eng::MissingObjectError);
    EXPECT_THROW(Methods::SetAnchorToCorners(nullptr), eng::MissingObjectError);
}

// ---- Size and corners ----------------------------------------------------------------------

TEST_F(MethodsUi, SetRectSizeGrowsAboutThePivot) {
    struct Row {
        glm::vec2 pivot;
        eng::UiBox expected;  // from a 100 x 40 box at (-50, -20)..(50, 20), grown to 160 x 100
    };
    // The box grows by 60 on each axis, shared out by the pivot. With pivot (1, 0.25) all 60 go to
    // the left, from -50 to -110, while 15 go below and 45 above, which gives -35 and 65.
    const Row rows[] = {
        {{0.5f, 0.5f}, {{-80, -50}, {80, 50}}},
        {{0.0f, 0.0f}, {{-50, -20}, {110, 80}}},
        {{1.0f, 0.25f}, {{-110, -35}, {50, 65}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.pivot.x << "," << r.pivot.y);
        // The previous row left a 160 x 100 box, so the starting box is restored before the pivot
        // changes. The expected values count on setPivot leaving the box where it is.
        item.setOffsetMin({-50, -20});
        item.setOffsetMax({50, 20});
        item.setPivot(r.pivot);
        Methods::SetRectSize(&item, {160, 100});
        expectVec2Near(item.rectInParent().min, r.expected.min);
        expectVec2Near(item.rectInParent().max, r.expected.max);
    }
}

TEST_F(MethodsUi, EachCornerSetterPutsItsCornerAtThePointAndKeepsZ) {
    using Setter = void (*)(UiRect*, glm::vec2);
    struct Row {
        const char* name;
        Setter set;
        glm::vec2 corner;  // which corner: fractions of the box
    };
    const Row rows[] = {
        {"bottom left", &Methods::SetBottomLeftPosition, {0, 0}},
        {"top left", &Methods::SetTopLeftPosition, {0, 1}},
        {"bottom right", &Methods::SetBottomRightPosition, {1, 0}},
        {"right top", &Methods::SetRightTopPosition, {1, 1}},
    };
    // A setter that ignored the pivot could still pass with one of these, so corner and off-centre
    // pivots are tried as well as the centre.
    const glm::vec2 pivots[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {0.8f, 0.3f}};
    const glm::vec2 target{30.0f, -15.0f};
    for (const Row& r : rows) {
        for (glm::vec2 pivot : pivots) {
            SCOPED_TRACE(testing::Message() << r.name << " pivot " << pivot.x << "," << pivot.y);
            item.setOffsetMin({-50, -20});
            item.setOffsetMax({50, 20});
            item.setPivot(pivot);
            glm::vec3 lp = item.object().localPosition();
            // Only z changes here; x and y are written back as they were, so the box stays in
            // place. The value 7 differs from the usual 0, so a setter that resets z is noticed.
            item.object().setLocalPosition({lp.x, lp.y, 7.0f});
            r.set(&item, target);
            eng::UiBox box = item.rectInParent();
            // The fractions pick the corner: {0, 0} gives box.min, {1, 1} gives box.max and {0, 1}
            // the top left.
            expectVec2Near(box.min + box.size() * r.corner, target);
            expectVec2Near(box.size(), {100, 40});
            EXPECT_EQ(item.object().localPosition().z, 7.0f);
        }
    }
    // With the pivot in the bottom left corner, the object's local position is that corner, so the
    // target can be checked without going through the box.
    item.setPivot({0, 0});
    Methods::SetBottomLeftPosition(&item, target);
    expectVec2Near(glm::vec2(item.object().localPosition()), target);
}

// ---- Pointer, toggles and textures ---------------------------------------------------------

TEST_F(MethodsUi, FollowMousePositionByCanvasMode) {
    struct Row {
        const char* name;
        eng::UiCanvasMode mode;
        bool follows;
    };
    const Row rows[] = {
        {"overlay", eng::UiCanvasMode::ScreenOverlay, true},
        {"camera", eng::UiCanvasMode::Camera, true},
        {"world", eng::UiCanvasMode::World, false},
    };
    const glm::vec2 pointer{300.0f, 1200.0f};
    engine.input().feedPointerMove(pointer);
    // The frame runs before the helper is called, so that the pointer move fed above has been
    // taken in.
    engine.runFrame();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Object& co = engine.createObject(std::string("Canvas ") + r.name);
        auto& canvas = co.add<eng::UiCanvas>();
        canvas.mode = r.mode;
        // No frame runs after the canvas is created, so the test lays it out itself before placing
        // the cursor under it.
        canvas.layout();
        UiRect& cursor = element("Cursor", &co);
        glm::vec3 before = cursor.object().position();
        Methods::FollowMousePosition(&cursor, &canvas);
        glm::vec3 after = cursor.object().position();
        if (r.follows) {
            EXPECT_NEAR(after.x, pointer.x, 1e-2f);
            EXPECT_NEAR(after.y, pointer.y, 1e-2f);
            EXPECT_NEAR(after.z, 0.0f, 1e-4f);
        } else {
            // Exact equality, as a world canvas must leave the cursor untouched rather than move
            // it a little.
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(MethodsUi, GetOnTogglesListsTheOnesThatAreOn) {
    Object& g = engine.createObject("Group");
    auto& group = g.add<eng::UiToggleGroup>();
    // Lets the group have no toggle on, the state the first check below looks at.
    group.allowSwitchOff = true;
    std::vector<eng::UiToggle*> toggles;
    for (const char* name : {"Easy", "Normal", "Hard"}) {
        auto& t = engine.createObject(name, &g).add<eng::UiToggle>();
        t.setGroup(&group);
        toggles.push_back(&t);
    }
    // This toggle is on but belongs to no group, so it must not turn up in the list.
    auto& outsider = engine.createObject("Outsider").add<eng::UiToggle>();
    outsider.setOn(true);
    EXPECT_TRUE(Methods::GetOnToggles(&group).empty());
    toggles[1]->setOn(true);
    EXPECT_EQ(Methods::GetOnToggles(&group), std::vector<eng::UiToggle*>{toggles[1]});
    toggles[2]->setOn(true);  // the group turns the other one off
    EXPECT_EQ(Methods::GetOnToggles(&group), std::vector<eng::UiToggle*>{toggles[2]});
    EXPECT_THROW(Methods::GetOnToggles(nullptr), eng::MissingObjectError);
}

// A texture with a name and a size only, which is all that GetSize is asked about.
class FixedTexture : public eng::Texture {
  public:
    FixedTexture(int w, int h) : Texture("fixed", w, h) {}
};

TEST_F(MethodsUi, GetSizeGivesPixelsAsFloats) {
    FixedTexture tex(256, 64);
    EXPECT_EQ(Methods::GetSize(&tex), glm::vec2(256.0f, 64.0f));
    eng::Image shot;
    shot.width = 540;
    shot.height = 960;
    EXPECT_EQ(Methods::GetSize(&shot), glm::vec2(540.0f, 960.0f));
    // The cast selects the texture overload; a bare nullptr would not say which one is meant.
    EXPECT_THROW(Methods::GetSize(static_cast<const eng::Texture*>(nullptr)),
                 eng::MissingObjectError);
}

}  // namespace
