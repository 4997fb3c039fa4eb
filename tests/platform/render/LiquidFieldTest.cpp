// The software liquid layer on its own: blobs close together merge into one body, far ones stay
// apart, a lone blob is a disc of the surface radius, and the shading lights the rim and the top.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/LiquidField.h"

namespace eng {
namespace {

const std::array<LiquidLook, kLiquidLooks> kLooks = {LiquidLook{}, LiquidLook{}};

Color32 pixelAt(const LiquidField& f, glm::ivec2 p) {
    const glm::ivec4 b = f.box();
    if (p.x < b.x || p.y < b.y || p.x >= b.x + b.z || p.y >= b.y + b.w) return {0, 0, 0, 0};
    return f.pixels()[std::size_t(p.y - b.y) * std::size_t(b.z) + std::size_t(p.x - b.x)];
}

struct PairCase {
    const char* name;
    float distance;  // screen pixels between the two centres
    bool merged;
};

class LiquidFieldPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(LiquidFieldPair, MergesBlobsThatTouchAndKeepsFarOnesApart) {
    const PairCase c = GetParam();
    LiquidField f;
    const LiquidBlob blobs[] = {{{100.0f, 100.0f}, 0}, {{100.0f + c.distance, 100.0f}, 0}};
    f.render(blobs, kLooks, {400, 300});
    const int mid = int(100.0f + c.distance * 0.5f);
    EXPECT_EQ(pixelAt(f, {mid, 100}).a > 128, c.merged);
    EXPECT_GT(pixelAt(f, {100, 100}).a, 200);
    EXPECT_GT(pixelAt(f, {int(100.0f + c.distance), 100}).a, 200);
}

// Blob reach 19 px: a lone drop is drawn 10.3 px round; at the game's scale touching drops are
// 15 px apart and drops a diameter apart 31 px.
INSTANTIATE_TEST_SUITE_P(Distances, LiquidFieldPair,
                         ::testing::Values(PairCase{"Touching", 15.0f, true},
                                           PairCase{"AlmostTouching", 22.0f, true},
                                           PairCase{"ADiameterApart", 31.0f, false},
                                           PairCase{"Far", 60.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiquidField, ALoneBlobIsADiscOfTheSurfaceRadius) {
    LiquidField f;
    const LiquidBlob blob[] = {{{200.5f, 150.5f}, 1}};
    f.render(blob, kLooks, {400, 300});
    const float surface = kLooks[1].radius * std::sqrt(1.0f - std::sqrt(kLooks[1].surface));
    int across = 0;
    for (int x = 150; x < 250; ++x)
        across += pixelAt(f, {x, 150}).a > 128;
    EXPECT_NEAR(float(across), 2.0f * surface, 2.5f);
    // Blobs of the other look (and looks that do not exist) add nothing to it.
    const LiquidBlob stray[] = {{{200.5f, 150.5f}, 1}, {{260.0f, 150.0f}, 7}};
    f.render(stray, kLooks, {400, 300});
    EXPECT_EQ(pixelAt(f, {260, 150}).a, 0);
}

TEST(LiquidField, LightsTheRimAndTheTopOfAPool) {
    // A pool four rows deep and twenty blobs wide, drops 15 px apart.
    std::vector<LiquidBlob> pool;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 20; ++k)
            pool.push_back(
                {{50.0f + 15.0f * float(k) + 7.5f * float(row % 2), 50.0f + 13.0f * float(row)},
                 0});
    LiquidField f;
    f.render(pool, kLooks, {400, 200});
    const LiquidLook& l = kLooks[0];
    // Deep inside: the body colour; at the bottom edge: lighter (the rim); just under the top
    // surface: lighter still (the highlight).
    const Color32 inside = pixelAt(f, {200, 70});
    EXPECT_NEAR(inside.b, std::lround(l.body.b * 255), 3);
    EXPECT_NEAR(inside.r, std::lround(l.body.r * 255), 3);
    int bottomEdge = 0, topEdge = 0;
    for (int y = 30; y < 70; ++y)
        if (pixelAt(f, {200, y}).a > 128) {
            bottomEdge = pixelAt(f, {200, y + 1}).r;
            break;
        }
    for (int y = 130; y > 70; --y)
        if (pixelAt(f, {200, y}).a > 128) {
            topEdge = pixelAt(f, {200, y - 1}).r;
            break;
        }
    EXPECT_GT(bottomEdge, inside.r + 20);
    EXPECT_GT(topEdge, bottomEdge + 20);
}

}  // namespace
}  // namespace eng
