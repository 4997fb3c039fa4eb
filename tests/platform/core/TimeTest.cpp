/*
 * Checks the engine's clocks against hand-counted frames of 1/60 s, then the ranges, identifier
 * format and repeatability of the random generator.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/core/Engine.h"

TEST(Clocks, SceneClockGameAndRealTime) {
    eng::Engine e;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame(1.0 / 60.0);
    };
    frames(60);
    EXPECT_NEAR(e.time().time(), 1.0f, 1e-4f);
    e.time().setTimeScale(0.5f);
    frames(60);
    // 60 frames at half speed add 0.5 s of game time to the first 1 s, but a full second of real
    // time.
    EXPECT_NEAR(e.time().time(), 1.5f, 1e-4f);
    EXPECT_NEAR(e.time().realTime(), 2.0f, 1e-4f);
    e.resetSceneClock();
    frames(2);
    // Two frames ran but only one counts: the first frame after a reset reads 0.
    EXPECT_NEAR(e.time().sceneTime(), 1.0f / 60.0f, 1e-4f);
}

TEST(Random, RangesAndGuid) {
    eng::Random r(7);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-1.0f, 2.0f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 2.0f);
        // The integer range leaves out its upper bound, while the float range may return it.
        int k = r.range(3, 6);
        EXPECT_GE(k, 3);
        EXPECT_LT(k, 6);
        EXPECT_LE(glm::length(r.insideUnitSphere()), 1.0f);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    std::string g = r.guid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(g[i], '-');
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[i])) && !std::isupper(g[i]));
    }
    eng::Random a(42), b(42);
    EXPECT_EQ(a.guid(), b.guid()) << "seeded runs repeat";
}
