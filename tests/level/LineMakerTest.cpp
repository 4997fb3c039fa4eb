// Strokes through the road fixture: points and segments while held, the body at release, the
// ray test against obstacles, strokes and "Star" objects, the "Error" marker and the UI guard.
#include "level/LineMaker.h"

#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"

namespace {

using level_test::Level;

LineMaker& maker(Level& l) {
    return l.comp<LineMaker>("GameManager");
}

std::vector<eng::Object*> segmentsOf(eng::Object& line) {
    std::vector<eng::Object*> out;
    for (eng::Object* c : line.children())
        if (c->name() == "Collider") out.push_back(c);
    return out;
}

TEST(LineMaker, StrokeGrowsWithDisabledSegmentsThenFallsAsOneBodyOfMass300) {
    Level l;
    l.down({-2.0f, 0.5f});
    l.move({-1.5f, 0.5f});
    l.move({-1.0f, 0.4f});
    l.move({-0.5f, 0.5f});
    LineMaker& lm = maker(l);
    eng::Object* line = lm.currentLine.get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), "Line");
    EXPECT_EQ(line->tag(), "Line");
    EXPECT_EQ(line->parent(), nullptr);
    auto* drawing = line->get<eng::PolylineView>();
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(drawing->useWorldSpace);
    EXPECT_FLOAT_EQ(drawing->widthStart, 0.05f);
    ASSERT_EQ(drawing->pointCount(), 3);
    EXPECT_NEAR(drawing->point(2).x, -0.5f, 1e-4f);
    auto segs = segmentsOf(*line);
    ASSERT_EQ(segs.size(), 2u);
    for (auto* s : segs) {
        EXPECT_EQ(s->tag(), "Line");
        auto* box = s->get<eng::BoxShape2D>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->enabled());
        EXPECT_NEAR(box->size().y, 0.1f, 1e-6f);
    }
    // The second segment runs from (-1, 0.4) to (-0.5, 0.5).
    EXPECT_NEAR(segs[1]->position().x, -0.75f, 1e-4f);
    EXPECT_NEAR(segs[1]->eulerAngles().z, glm::degrees(std::atan2(0.1f, 0.5f)), 0.05f);
    EXPECT_NEAR(segs[1]->get<eng::BoxShape2D>()->size().x, std::hypot(0.5f, 0.1f), 1e-4f);
    EXPECT_EQ(line->get<eng::Body2D>(), nullptr);

    l.up();
    auto* body = line->get<eng::Body2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->bodyType(), eng::BodyType2D::Dynamic);
    EXPECT_FALSE(body->autoMass());
    EXPECT_FLOAT_EQ(body->mass(), 300.0f);
    EXPECT_TRUE(body->continuous());
    for (auto* s : segs)
        EXPECT_TRUE(s->get<eng::BoxShape2D>()->enabled());
    EXPECT_FALSE(lm.currentLine);
    EXPECT_TRUE(lm.thisLinePoints.empty());
    ASSERT_EQ(lm.allLines.size(), 1u);
    EXPECT_EQ(lm.allLines[0].get(), body);
    const float y0 = line->position().y;
    l.frame(20);
    EXPECT_LT(line->position().y, y0 - 0.1f);  // it falls
}

TEST(LineMaker, ShortStrokesStillGetTheirBody) {
    struct Case {
        const char* what;
        int heldFrames;
        int points;
    };
    for (Case c :
         {Case{"press and release in consecutive frames", 0, 0}, Case{"one held frame", 1, 1}}) {
        SCOPED_TRACE(c.what);
        Level l;
        l.down({-1.0f, 0.0f});
        for (int i = 0; i < c.heldFrames; ++i)
            l.frame();
        eng::Object* line = maker(l).currentLine.get();
        ASSERT_NE(line, nullptr);
        l.up();
        auto* body = line->get<eng::Body2D>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->bodyType(), eng::BodyType2D::Dynamic);
        EXPECT_FLOAT_EQ(body->mass(), 300.0f);
        EXPECT_EQ(line->get<eng::PolylineView>()->pointCount(), c.points);
        EXPECT_TRUE(segmentsOf(*line).empty());
        EXPECT_EQ(maker(l).allLines.size(), 1u);
        l.frame(5);  // a body without shapes steps without trouble
    }
}

TEST(LineMaker, PressOverUiLeavesAnEmptyStrokeThatNeverGetsABody) {
    Level l;
    // The ink bar (a raycast target, not a button) at the top of the screen.
    l.down({0.0f, 4.48f});
    eng::Object* line = maker(l).currentLine.get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(maker(l).INVALID_START);
    l.move({0.0f, 3.0f});
    l.move({1.0f, 3.0f});
    EXPECT_EQ(line->get<eng::PolylineView>()->pointCount(), 0);
    l.up();
    EXPECT_EQ(line->get<eng::Body2D>(), nullptr);
    EXPECT_TRUE(maker(l).allLines.empty());
    EXPECT_FALSE(maker(l).INVALID_START);
    EXPECT_EQ(l.countNamed("Line"), 1);  // left in the scene

    // The next stroke on the play field is drawn as usual.
    l.stroke({{-2.0f, 0.0f}, {-1.5f, 0.0f}, {-1.0f, 0.0f}});
    EXPECT_EQ(maker(l).allLines.size(), 1u);
}

TEST(LineMaker, BlockedStretchShowsTheMarkerAndBridgesWhenClear) {
    Level l;
    // The obstacle spans x 1.2..2.0, y 1.4..2.2.
    l.down({0.6f, 1.8f});
    l.move({0.9f, 1.8f});
    eng::Object& marker = l.at("Error");  // looked up in the first frame while active
    LineMaker& lm = maker(l);
    EXPECT_TRUE(lm.error);
    EXPECT_FALSE(marker.activeSelf());
    ASSERT_EQ(lm.thisLinePoints.size(), 1u);

    l.move({2.4f, 1.8f});  // through the block
    EXPECT_FALSE(lm.isValid);
    EXPECT_EQ(lm.thisLinePoints.size(), 1u);
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_NEAR(marker.position().x, (0.9f + 2.4f) / 2, 1e-4f);
    EXPECT_NEAR(marker.localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(marker.localScale().y, 0.05f, 1e-6f);
    // x axis along finger -> anchor: pointing to -x.
    EXPECT_NEAR(marker.right().x, -1.0f, 1e-4f);

    l.move({2.4f, 2.6f});  // still blocked: the marker follows the finger from the anchor
    EXPECT_EQ(lm.thisLinePoints.size(), 1u);
    EXPECT_NEAR(marker.localScale().x, glm::length(glm::vec2(1.5f, 0.8f)), 1e-4f);

    l.move({0.9f, 2.6f});  // clear again from the anchor (0.9, 1.8)
    EXPECT_TRUE(lm.isValid);
    EXPECT_FALSE(marker.activeSelf());
    ASSERT_EQ(lm.thisLinePoints.size(), 2u);
    auto segs = segmentsOf(*lm.currentLine);
    ASSERT_EQ(segs.size(), 1u);  // the bridge from the anchor
    EXPECT_NEAR(segs[0]->position().y, 2.2f, 1e-4f);
    EXPECT_NEAR(segs[0]->get<eng::BoxShape2D>()->size().x, 0.8f, 1e-4f);
    l.up();
}

TEST(LineMaker, StrokesAndStarsDoNotBlockOtherThingsDo) {
    struct Case {
        const char* name;
        const char* tag;
        bool clear;
    };
    for (Case c : {Case{"Line", "Line", true}, Case{"GoldStar", "Untagged", true},
                   Case{"star", "Untagged", false}, Case{"Rock", "Untagged", false}}) {
        SCOPED_TRACE(c.name);
        Level l;
        eng::Object& wall = l.e().createObject(c.name);
        wall.setTag(c.tag);
        wall.setPosition({-1.0f, -1.0f, 0.0f});
        wall.add<eng::BoxShape2D>().setSize({0.2f, 2.0f});
        LineMaker& lm = maker(l);
        EXPECT_EQ(lm.NoColliderBetween({-2.0f, -1.0f}, {0.0f, -1.0f}), c.clear);
        EXPECT_EQ(lm.hit.collider.get(), wall.get<eng::BoxShape2D>());
    }
    // A finished stroke's own enabled colliders do not block the next stroke either.
    Level l;
    l.stroke({{-2.0f, -1.0f}, {-2.0f, -0.5f}, {-2.0f, 0.0f}});
    EXPECT_TRUE(maker(l).NoColliderBetween({-2.5f, -0.25f}, {-1.5f, -0.25f}));
    EXPECT_TRUE(maker(l).hit.collider);
}

TEST(LineMaker, AFingerBackOnATakenPointAddsNothingAndNearPointsGetASoundBox) {
    Level l;
    l.down({-2.0f, 0.0f});
    l.move({-1.5f, 0.0f});
    l.move({-1.0f, 0.0f});
    l.move({-1.5f, 0.0f});  // back exactly on a taken point
    EXPECT_EQ(maker(l).thisLinePoints.size(), 2u);
    // A hair apart: one pixel is 1/96 unit; the box keeps a minimum length.
    l.e().input().feedPointerMove(l.screen({-1.0f, 0.0f}) + glm::vec2(0.0f, 1.0f));
    l.frame();
    auto segs = segmentsOf(*maker(l).currentLine);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_GE(segs.back()->get<eng::BoxShape2D>()->size().x, LineMaker::kMinSegmentLength);
    l.up();
    l.frame(30);
}

TEST(LineMaker, MakeStaticFreezesOnlyStrokesCompletedBeforeTheFirstCall) {
    Level l;
    l.stroke({{-2.0f, 0.0f}, {-1.5f, 0.0f}});
    LineMaker& lm = maker(l);
    lm.MakeStatic();
    l.stroke({{-2.0f, -2.0f}, {-1.5f, -2.0f}});
    lm.MakeStatic();
    ASSERT_EQ(lm.allLines.size(), 2u);
    EXPECT_EQ(lm.allLines[0]->bodyType(), eng::BodyType2D::Static);
    EXPECT_EQ(lm.allLines[1]->bodyType(), eng::BodyType2D::Dynamic);
}

}  // namespace
