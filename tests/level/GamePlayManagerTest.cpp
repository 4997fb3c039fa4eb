// The level controller on the road fixture: level start, the ink meter and its label and stars,
// the pencil, presses on buttons, and the one simulation start.
#include "level/GamePlayManager.h"

#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "behaviours/TrignometricRotation.h"
#include "level/LineMaker.h"
#include "level/ParticleGenerator.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace {

using level_test::Level;

GamePlayManager& gm(Level& l) {
    return l.comp<GamePlayManager>("GameManager");
}
float ink(Level& l) {
    return gm(l).inkLevel();
}
eng::BodyType2D bodyType(Level& l, const std::string& path) {
    return l.comp<eng::Body2D>(path).bodyType();
}

TEST(GamePlayManager, LevelStartFreezesHidesAndCollects) {
    Level l;
    // Start the glass dynamic in the file to see the start freeze it.
    l.comp<eng::Body2D>("Glass").setBodyType(eng::BodyType2D::Dynamic);
    l.frame();
    GamePlayManager& g = gm(l);
    EXPECT_EQ(bodyType(l, "Glass"), eng::BodyType2D::Static);
    EXPECT_EQ(bodyType(l, "Obstacle"), eng::BodyType2D::Static);
    EXPECT_FALSE(g.Pencil->activeSelf());
    ASSERT_EQ(g.Hint.size(), 1u);
    EXPECT_FALSE(g.Hint[0]->activeSelf());
    ASSERT_EQ(g.waterTap.size(), 1u);
    EXPECT_EQ(g.waterTap[0]->name(), "Tap");
    EXPECT_EQ(g.Glass->name(), "Glass");
    ASSERT_EQ(g.Obs.size(), 1u);
    EXPECT_FALSE(g.hint_used);

    g.ShowHint();
    g.ShowHint();
    EXPECT_TRUE(g.hint_used);
    EXPECT_TRUE(g.Hint[0]->activeSelf());
}

TEST(GamePlayManager, InkIsSpentByTravelOnlyNotOnThePressNorByAStillFinger) {
    Level l;
    l.frame();
    l.down({-2.0f, 0.0f});
    EXPECT_FLOAT_EQ(ink(l), 1.0f);  // the press frame spends nothing
    EXPECT_FALSE(gm(l).Pencil->activeSelf());

    l.move({-1.0f, 0.0f});  // 1 unit of travel
    EXPECT_NEAR(ink(l), 1.0f - 1.0f / 25.0f, 1e-5f);
    eng::Object& pencil = *gm(l).Pencil;
    EXPECT_TRUE(pencil.activeSelf());
    EXPECT_NEAR(pencil.position().x, -2.0f, 1e-4f);  // at the previous frame's point
    auto* rock = pencil.get<TrignometricRotation>();
    EXPECT_TRUE(rock->enabled());
    EXPECT_EQ(l.comp<eng::UiLabel>("Canvas/PenPercent").text, "96 %");

    const float before = ink(l);
    l.frame(3);  // still finger
    EXPECT_FLOAT_EQ(ink(l), before);
    EXPECT_FALSE(rock->enabled());
    EXPECT_TRUE(pencil.activeSelf());
    EXPECT_NEAR(pencil.position().x, -2.0f, 1e-4f);

    // Through the obstacle the stroke is refused, but the travel still costs ink.
    l.move({0.8f, 1.8f});
    l.move({2.4f, 1.8f});
    EXPECT_LT(ink(l), before - 3.0f / 25.0f);
    l.up();
    EXPECT_FALSE(pencil.activeSelf());
}

TEST(GamePlayManager, LabelAndStarsFollowTheFlooredPercent) {
    struct Case {
        float after;  // ink level after the move
        const char* label;
        bool star1, star2, star3;
    };
    // Starting 0.0025 above, a move of 1/16 unit spends exactly 0.0025.
    const Case cases[] = {
        {0.75f, "75 %", true, true, true},   {0.74f, "74 %", true, true, false},
        {0.50f, "50 %", true, true, false},  {0.49f, "49 %", true, false, false},
        {0.25f, "25 %", true, false, false}, {0.24f, "24 %", false, false, false},
        {0.29f, "29 %", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Level l;
        l.frame();
        l.comp<eng::UiImage>("Canvas/PenCapacity").setFillAmount(c.after + 0.0025f);
        l.down({0.0f, 0.0f});
        l.move({0.0625f, 0.0f});
        EXPECT_NEAR(ink(l), c.after, 1e-5f);
        EXPECT_EQ(l.comp<eng::UiLabel>("Canvas/PenPercent").text, c.label);
        EXPECT_EQ(l.at("Canvas/Star1").activeSelf(), c.star1);
        EXPECT_EQ(l.at("Canvas/Star2").activeSelf(), c.star2);
        EXPECT_EQ(l.at("Canvas/Star3").activeSelf(), c.star3);
    }
}

TEST(GamePlayManager, AHiddenStarStaysHiddenAndAnEmptyPenSkipsDrawing) {
    Level l;
    l.frame();
    auto& bar = l.comp<eng::UiImage>("Canvas/PenCapacity");
    bar.setFillAmount(0.3f);
    l.down({0.0f, 0.0f});
    l.move({0.5f, 0.0f});
    EXPECT_FALSE(l.at("Canvas/Star3").activeSelf());
    bar.setFillAmount(1.0f);
    l.move({1.0f, 0.0f});
    EXPECT_EQ(l.comp<eng::UiLabel>("Canvas/PenPercent").text, "98 %");
    EXPECT_FALSE(l.at("Canvas/Star3").activeSelf());
    EXPECT_FALSE(l.at("Canvas/Star2").activeSelf());
    l.up();

    // At 0 nothing changes, the pencil stays hidden, and the stroke is still built.
    bar.setFillAmount(0.0f);
    l.down({-2.0f, -2.0f});
    l.move({-1.0f, -2.0f});
    l.move({0.0f, -2.0f});
    EXPECT_EQ(ink(l), 0.0f);
    EXPECT_EQ(l.comp<eng::UiLabel>("Canvas/PenPercent").text, "98 %");
    EXPECT_FALSE(gm(l).Pencil->activeSelf());
    l.up();
    EXPECT_EQ(l.comp<LineMaker>("GameManager").allLines.size(), 2u);
}

TEST(GamePlayManager, APlainTapStartsTheSimulationOnce) {
    Level l;
    l.frame();
    auto& tap = l.comp<ParticleGenerator>("Tap");
    EXPECT_FALSE(tap.enabled());
    l.down({0.0f, -1.0f});
    EXPECT_EQ(gm(l).clickCont, 0);
    l.up();
    EXPECT_EQ(gm(l).clickCont, 1);
    EXPECT_EQ(bodyType(l, "Glass"), eng::BodyType2D::Dynamic);
    EXPECT_EQ(bodyType(l, "Obstacle"), eng::BodyType2D::Dynamic);
    EXPECT_TRUE(tap.enabled());

    l.frame(150);  // the tap has closed
    EXPECT_FALSE(tap.enabled());
    l.comp<eng::Body2D>("Obstacle").setBodyType(eng::BodyType2D::Static);
    l.stroke({{-2.0f, 0.0f}, {-1.0f, 0.0f}});
    EXPECT_EQ(gm(l).clickCont, 1);
    EXPECT_FALSE(tap.enabled());
    EXPECT_EQ(bodyType(l, "Obstacle"), eng::BodyType2D::Static);
}

TEST(GamePlayManager, APressOnAButtonCostsNoInkAndStartsNothing) {
    Level l;
    l.frame();
    const glm::vec2 button{2.03f, -4.22f};
    l.down(button);
    EXPECT_FALSE(gm(l).allowDrawing);
    l.move({0.0f, 0.0f});
    l.move({-1.0f, 1.0f});
    EXPECT_FLOAT_EQ(ink(l), 1.0f);
    EXPECT_FALSE(gm(l).Pencil->activeSelf());
    l.up();
    EXPECT_EQ(gm(l).clickCont, 0);
    EXPECT_FALSE(l.comp<ParticleGenerator>("Tap").enabled());
    // The button press also made no stroke (it is over the UI).
    EXPECT_TRUE(l.comp<LineMaker>("GameManager").allLines.empty());

    // A press on the play field clears the selection and counts again.
    l.down({-2.0f, 0.0f});
    EXPECT_TRUE(gm(l).allowDrawing);
    l.move({-1.0f, 0.0f});
    EXPECT_LT(ink(l), 1.0f);
    l.up();
    EXPECT_EQ(gm(l).clickCont, 1);
}

TEST(GamePlayManager, ThePencilResumesRockingAtThePresentPhase) {
    Level l;
    l.frame();
    l.down({-2.0f, 0.0f});
    l.move({-1.9f, 0.0f});
    eng::Object& pencil = *gm(l).Pencil;
    auto* rock = pencil.get<TrignometricRotation>();
    l.frame(20);  // still: the rocking stops where it was
    l.move({-1.8f, 0.0f});
    const float t = l.e().time().sceneTime();
    const float expected = std::sin(t * 12.0f) * 8.0f;
    float z = pencil.localEulerAngles().z;
    if (z > 180.0f) z -= 360.0f;
    EXPECT_NEAR(z, rock->StartRotation.z + expected, 0.01f);
    l.up();
}

}  // namespace
