/*
 * Checks the celebration particles: that a seed fixes their motion, that they live for a set time,
 * and where each style starts. One test lets the engine's frames drive the effect; the others call
 * advance() directly, so the test chooses the elapsed time and needs no frame loop. Every test
 * calls play() before it looks at the pieces.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldVisuals.h"
#include "support/QuietEngine.h"

namespace eng {
namespace {

// Returns the pieces by value, so they remain usable after the engine that owns the effect is
// destroyed on return.
std::vector<CelebrationEffect::Piece> runEffect(std::uint64_t seed, CelebrationStyle style) {
    Engine e(::test::quietConfig({.seed = seed}));
    e.random().seed(seed);
    e.createObject("Cam").add<Camera>().orthographicSize = 5;
    auto& fx = e.createObject("Fx").add<CelebrationEffect>();
    fx.style = style;
    fx.count = 30;
    fx.play();
    for (int i = 0; i < 20; ++i)
        e.runFrame();
    return fx.pieces();
}

TEST(CelebrationEffect, SameSeedGivesTheSamePieces) {
    for (CelebrationStyle style : {CelebrationStyle::Burst, CelebrationStyle::Confetti}) {
        auto a = runEffect(5, style), b = runEffect(5, style), other = runEffect(6, style);
        // These stop the test on a size mismatch, as the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(a.size(), 30u);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_NE(a[0].pos, other[0].pos);
    }
}

TEST(CelebrationEffect, PlaysForItsLifetimeAndStops) {
    Engine e;
    auto& cam = e.createObject("Cam").add<Camera>();
    cam.orthographicSize = 5;
    auto& fx = e.createObject("Fx").add<CelebrationEffect>();
    fx.lifetime = 1.0f;
    EXPECT_FALSE(fx.isPlaying());
    fx.play();
    EXPECT_EQ(fx.aliveCount(), fx.count);
    // Confetti starts above the top of the camera's view and falls.
    for (const auto& p : fx.pieces())
        EXPECT_GT(p.pos.y, 5.0f);
    float y0 = fx.pieces()[0].pos.y;
    fx.advance(0.5f);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_LT(fx.pieces()[0].pos.y, y0);
    // Total time is now 0.5 + 0.51 = 1.01 s, just past the lifetime of 1.
    fx.advance(0.51f);
    EXPECT_FALSE(fx.isPlaying());
    fx.play();
    fx.stop();
    EXPECT_EQ(fx.aliveCount(), 0);
}

TEST(CelebrationEffect, BurstSpreadsFromItsObject) {
    Engine e;
    auto& fx = e.createObject("Fx").add<CelebrationEffect>();
    fx.style = CelebrationStyle::Burst;
    fx.object().setPosition({3, 1, 0});
    fx.play();
    // Start inverted, so the first piece sets both bounds.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& p : fx.pieces())
        EXPECT_EQ(p.pos, glm::vec2(3, 1));
    fx.advance(0.2f);
    for (const auto& p : fx.pieces()) {
        lo = glm::min(lo, p.pos);
        hi = glm::max(hi, p.pos);
    }
    EXPECT_LT(lo.x, 3.0f);
    EXPECT_GT(hi.x, 3.0f);
    EXPECT_LT(lo.y, 1.0f);
    EXPECT_GT(hi.y, 1.0f);
}

}  // namespace
}  // namespace eng
