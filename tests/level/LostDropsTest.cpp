// Drops that left the level for good are removed; drops that can still come back are kept.
#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "level/DynamicParticle.h"
#include "level/LostDrops.h"
#include "platform/physics2d/Physics2D.h"

namespace {

using level_test::Level;

struct RuleCase {
    const char* name;
    glm::vec2 position, velocity, pull;
    bool gone;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class LostDropsRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LostDropsRule, GoneOnlyBeyondTheMarginMovingAndPulledAway) {
    const LevelExtent level{{-3.0f, -5.0f}, {3.0f, 5.0f}};
    const RuleCase& c = GetParam();
    EXPECT_EQ(LostDrops::LeftForGood(level, c.position, c.velocity, c.pull), c.gone);
}

const glm::vec2 kDown{0.0f, -9.81f};
const glm::vec2 kLift{0.0f, 7.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, LostDropsRule,
    ::testing::Values(RuleCase{"FallingBelow", {0.0f, -7.1f}, {0.0f, -3.0f}, kDown, true},
                      RuleCase{"BelowWithinTheMargin", {0.0f, -6.9f}, {0.0f, -3.0f}, kDown, false},
                      RuleCase{"BelowButThrownUp", {0.0f, -8.0f}, {0.0f, 1.0f}, kDown, false},
                      RuleCase{"GasBelowLiftedBack", {0.0f, -8.0f}, {0.0f, 0.0f}, kLift, false},
                      RuleCase{"GasRisingAbove", {0.0f, 7.5f}, {0.0f, 2.0f}, kLift, true},
                      RuleCase{
                          "WaterThrownAboveFallsBack", {0.0f, 7.5f}, {0.0f, 2.0f}, kDown, false},
                      RuleCase{"OffTheLeftMovingOut", {-5.5f, 0.0f}, {-1.0f, -1.0f}, kDown, true},
                      RuleCase{"OffTheRightComingBack", {5.5f, 0.0f}, {-1.0f, 0.0f}, kDown, false},
                      RuleCase{"InsideFalling", {0.0f, -4.9f}, {0.0f, -30.0f}, kDown, false}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

eng::Object& dropAt(Level& l, glm::vec2 p) {
    return l.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(p, 0.0f));
}

TEST(LostDrops, TheExtentIsTheViewAndTheGeometryButNotWhatFellOut) {
    Level l("lost_drops.json");
    dropAt(l, {0.0f, 0.0f});
    l.frame();
    const auto extent = LostDrops::install(l.e()).measureExtent();
    ASSERT_TRUE(extent);
    EXPECT_NEAR(extent->min.y, -14.1f, 0.1f);  // the ledge below the view
    EXPECT_NEAR(extent->max.y, 5.0f, 0.1f);    // the view's top
    EXPECT_NEAR(extent->min.x, -6.8f, 0.1f);   // the crate over the shelf's end
    // The drop's own box and the box far below count for nothing.
    EXPECT_GT(extent->min.y, -15.0f);
}

TEST(LostDrops, ADropIsRemovedAtOnceWhenLostAndKeptWhileItCanComeBack) {
    Level l("lost_drops.json");
    // One falls past the floor and the ledge; one lands on the ledge, far below the view.
    eng::Object& falling = dropAt(l, {-1.5f, -3.0f});
    eng::Object& landing = dropAt(l, {2.0f, -12.0f});
    l.frame();
    auto& physics = *l.e().findService<eng::Physics2D>();
    const int bodies = physics.stats().bodyCount;
    const eng::Ref<eng::Object> fallingRef(&falling), landingRef(&landing);
    const float lostBelow = -14.1f - LostDrops::kMargin;
    float lowest = 0.0f;
    int frames = 0;
    for (; frames < 300 && fallingRef; ++frames) {
        lowest = fallingRef->position().y;
        l.frame();
    }
    ASSERT_FALSE(fallingRef) << "never removed; lowest at " << lowest;
    // Kept down to the line, gone within the step that crossed it.
    EXPECT_GT(lowest, lostBelow - 0.5f);
    EXPECT_LT(lowest, lostBelow + 0.5f);
    EXPECT_EQ(physics.stats().bodyCount, bodies - 1);
    l.frame(120);
    ASSERT_TRUE(landingRef);
    EXPECT_NEAR(landingRef->position().y, -13.8f, 0.1f);
}

}  // namespace
