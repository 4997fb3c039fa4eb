// The liquid's flow: the neighbour pass on its own (pairs from the grid, equal and opposite pushes,
// speeds evened, materials kept apart) and the drops in small scenes: they run off a gentle ramp,
// level out in a basin and build no column against a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "LevelTestUtil.h"
#include "level/DynamicParticle.h"
#include "level/FlowPass.h"
#include "level/LiquidFlow.h"
#include "level/LostDrops.h"

namespace {

using level_test::Level;

constexpr float kDropRadius = 0.08f;
constexpr float kDiameter = 2.0f * kDropRadius;

int bruteForcePairs(const std::vector<FlowDrop>& drops, float reach) {
    int n = 0;
    for (std::size_t i = 0; i < drops.size(); ++i)
        for (std::size_t j = i + 1; j < drops.size(); ++j)
            if (drops[i].material == drops[j].material &&
                glm::length(drops[i].position - drops[j].position) < reach)
                ++n;
    return n;
}

TEST(FlowPass, FindsTheSamePairsAsASearchOfAllPairs) {
    // Drops on both sides of zero and far apart, so cells share buckets and negative cells count.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-3.0f, 3.0f);
    std::vector<FlowDrop> drops;
    for (int k = 0; k < 600; ++k)
        drops.push_back({{at(rng), at(rng) * 0.3f}, {0, 0}, k % 3 == 0 ? 1 : 0});
    drops.push_back({{4000.0f, -9000.0f}, {0, 0}, 0});
    const FlowMaterial materials[2] = {{}, {}};
    FlowPass pass;
    pass.step(drops, materials, 1.0f / 60.0f);
    EXPECT_EQ(pass.pairCount(), bruteForcePairs(drops, materials[0].reach));
}

TEST(FlowPass, PushesCloseDropsApartEquallyAndOppositely) {
    std::vector<FlowDrop> drops = {{{0.0f, 0.0f}, {1.0f, 0.0f}, 0},
                                   {{0.15f, 0.02f}, {1.0f, 0.0f}, 0},
                                   {{5.0f, 0.0f}, {0.0f, -2.0f}, 0}};  // alone: untouched
    FlowMaterial m;
    m.smoothing = 0.0f;
    FlowPass pass;
    pass.step(drops, {&m, 1}, 1.0f / 60.0f);
    const glm::vec2 away = glm::normalize(glm::vec2(0.15f, 0.02f));
    EXPECT_LT(glm::dot(drops[0].velocity - glm::vec2(1, 0), away), -0.01f);
    EXPECT_GT(glm::dot(drops[1].velocity - glm::vec2(1, 0), away), 0.01f);
    const glm::vec2 momentum = drops[0].velocity + drops[1].velocity;
    EXPECT_NEAR(momentum.x, 2.0f, 1e-5f);
    EXPECT_NEAR(momentum.y, 0.0f, 1e-5f);
    EXPECT_EQ(drops[2].velocity, glm::vec2(0.0f, -2.0f));
}

TEST(FlowPass, EvensTheSpeedsOfNeighboursAndKeepsMaterialsApart) {
    // Side by side at rest distance, one moving along the other: smoothing pulls them together
    // in speed; the same pair in two materials is left as it was.
    for (int other : {0, 1}) {
        std::vector<FlowDrop> drops = {{{0.0f, 0.0f}, {2.0f, 0.0f}, 0},
                                       {{0.0f, 0.2f}, {0.0f, 0.0f}, other}};
        const FlowMaterial materials[2] = {{}, {}};
        FlowPass pass;
        pass.step(drops, materials, 1.0f / 60.0f);
        if (other == 0) {
            EXPECT_LT(drops[0].velocity.x, 2.0f);
            EXPECT_GT(drops[1].velocity.x, 0.0f);
        } else {
            EXPECT_EQ(drops[0].velocity, glm::vec2(2.0f, 0.0f));
            EXPECT_EQ(drops[1].velocity, glm::vec2(0.0f, 0.0f));
        }
    }
}

TEST(FlowPass, LeavesDropsItCannotPlaceAlone) {
    std::vector<FlowDrop> drops = {{{0.0f, 0.0f}, {0.0f, 0.0f}, 0},
                                   {{0.05f, 0.0f}, {0.0f, 0.0f}, 5},  // no such material
                                   {{NAN, 0.0f}, {0.0f, 0.0f}, 0},
                                   {{0.0f, 0.05f}, {INFINITY, 0.0f}, 0}};
    const FlowMaterial m;
    FlowPass pass;
    pass.step(drops, {&m, 1}, 1.0f / 60.0f);
    EXPECT_EQ(pass.pairCount(), 0);
    EXPECT_EQ(drops[0].velocity, glm::vec2(0.0f));
    EXPECT_EQ(drops[1].velocity, glm::vec2(0.0f));
}

// ---- drops in scenes ---------------------------------------------------------------------

std::vector<glm::vec2> dropCentres(Level& l) {
    std::vector<glm::vec2> out;
    for (DynamicParticle* d : l.e().findAllOfType<DynamicParticle>())
        out.push_back(glm::vec2(d->object().position()));
    return out;
}

void placeDrop(Level& l, glm::vec2 p) {
    l.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(p, 0.0f));
}

// Highest drop top among the drops whose centres lie in [x0, x1); -inf when none.
float topIn(const std::vector<glm::vec2>& drops, float x0, float x1) {
    float top = -INFINITY;
    for (glm::vec2 d : drops)
        if (d.x >= x0 && d.x < x1) top = std::max(top, d.y + kDropRadius);
    return top;
}

TEST(LiquidFlowScene, DropsRunOffAFiveDegreeRampWithinFourSeconds) {
    Level l("flow_ramp.json");
    // Two rows resting on the upper 1.2 units of the ramp (its top surface at 0.05 above the
    // centre line).
    const float a = glm::radians(-5.0f);
    const glm::vec2 along{std::cos(a), std::sin(a)}, up{-along.y, along.x};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 8; ++k)
            placeDrop(l, along * (-1.45f + kDiameter * (float(k) + 0.5f * float(row))) +
                             up * (0.05f + kDropRadius + float(row) * 0.14f));
    l.frame(4 * 60);
    int onRamp = 0;
    for (glm::vec2 d : dropCentres(l)) {
        const float x = glm::dot(d, along), h = glm::dot(d, up);
        if (std::abs(x) < 1.5f + kDropRadius && h > 0.0f && h < 0.05f + 3 * kDiameter) ++onRamp;
    }
    ::testing::Test::RecordProperty("dropsOnRampAfter4s", onRamp);
    EXPECT_EQ(onRamp, 0);
}

TEST(LiquidFlowScene, ThreeHundredDropsLevelOutInABasinWithinThreeSeconds) {
    Level l("flow_basin.json");
    // A block of 300 against the left wall (inner basin x -1.8 to 1.8, floor top -3.0).
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 15; ++col)
            placeDrop(l, {-1.8f + kDropRadius + 0.001f + float(col) * 0.165f,
                          -3.0f + kDropRadius + 0.001f + float(row) * 0.165f});
    l.frame(3 * 60);
    const std::vector<glm::vec2> drops = dropCentres(l);
    ASSERT_EQ(drops.size(), 300u);
    float highest = -INFINITY, lowest = INFINITY;
    for (float x = -1.8f; x < 1.8f - 1e-3f; x += 0.3f) {
        const float top = topIn(drops, x, x + 0.3f);
        highest = std::max(highest, top);
        lowest = std::min(lowest, top);
    }
    ::testing::Test::RecordProperty("surfaceSpreadAfter3s", std::to_string(highest - lowest));
    EXPECT_LE(highest - lowest, 2.0f * kDiameter) << "highest " << highest << ", lowest " << lowest;
}

TEST(LiquidFlowScene, WaterPouredBesideAWallBuildsNoColumnAgainstIt) {
    Level l("flow_wall.json");
    l.frame(5 * 60);  // the tap's 135 drops, and time to settle
    const std::vector<glm::vec2> drops = dropCentres(l);
    // Poured: those still there and those removed after running off the ground's far end.
    const auto* lost = l.e().findService<LostDrops>();
    ASSERT_GE(drops.size() + static_cast<std::size_t>(lost ? lost->removed() : 0), 130u);
    const float wallFace = -1.05f;
    const float column = topIn(drops, wallFace, wallFace + kDiameter);
    const float beside = topIn(drops, wallFace + kDiameter, wallFace + 3 * kDiameter);
    ASSERT_GT(beside, -INFINITY);
    ::testing::Test::RecordProperty("columnAbovePile", std::to_string(column - beside));
    EXPECT_LE(column - beside, 3.0f * kDiameter) << "column " << column << ", beside " << beside;
}

}  // namespace
