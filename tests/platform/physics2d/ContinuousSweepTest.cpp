#include "platform/physics2d/ContinuousSweep.h"

#include <gtest/gtest.h>

using namespace eng::physics2d;

namespace {

// A world of bare Box2D bodies: the sweep decision reads only their shapes and velocities.
struct SweepWorld {
    b2World world{b2Vec2(0, 0)};

    b2Fixture& box(b2Vec2 at, float hx, float hy, b2Vec2 velocity = {0, 0}, bool bullet = false) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        def.linearVelocity = velocity;
        def.bullet = bullet;
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy);
        return *world.CreateBody(&def)->CreateFixture(&shape, 1.0f);
    }
    b2Fixture& ball(b2Vec2 at, float r, b2Vec2 velocity = {0, 0}) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = at;
        def.linearVelocity = velocity;
        b2CircleShape shape;
        shape.m_radius = r;
        return *world.CreateBody(&def)->CreateFixture(&shape, 1.0f);
    }
};

constexpr float kDt = 1.0f / 60.0f;

}  // namespace

TEST(ContinuousSweep, ThinnessIsHalfTheThinnestSideOrTheRadius) {
    SweepWorld w;
    EXPECT_NEAR(thinness(*w.box({0, 0}, 2.0f, 0.1f).GetShape()), 0.1f + b2_polygonRadius, 1e-5f);
    EXPECT_FLOAT_EQ(thinness(*w.ball({5, 0}, 0.3f).GetShape()), 0.3f);
}

TEST(ContinuousSweep, MotionBoundAddsTurningToTravel) {
    SweepWorld w;
    b2Fixture& f = w.box({0, 0}, 1.0f, 1.0f, {3, 4});
    EXPECT_NEAR(motionBound(f, 0.5f), 2.5f, 1e-5f);
    f.GetBody()->SetAngularVelocity(2.0f);
    EXPECT_GT(motionBound(f, 0.5f), 2.5f + 1.0f);  // the corners turn more than a unit
    // Two bodies moving together do not move relative to each other.
    b2Fixture& twin = w.box({5, 0}, 1.0f, 1.0f, {3, 4});
    f.GetBody()->SetAngularVelocity(0.0f);
    EXPECT_NEAR(relativeMotion(f, twin, 0.5f), 0.0f, 1e-5f);
}

TEST(ContinuousSweep, ThinWallIsSweptOnlyAgainstWhatCanPassItsMiddleInAStep) {
    struct Case {
        const char* name;
        b2Vec2 ballAt, ballVelocity;
        bool fastEnough, swept;
    };
    // The wall is 0.1 thick (half 0.05 + skin), the ball 0.1 in radius: together about 0.08
    // of relative motion a step is needed to reach a middle, 4.8 units a second at 60 Hz.
    const Case cases[] = {
        {"resting ball beside the wall", {0.3f, 0}, {0, 0}, false, false},
        {"slow ball beside the wall", {0.3f, 0}, {-3, 0}, false, false},
        {"fast ball beside the wall", {0.3f, 0}, {-30, 0}, true, true},
        {"fast ball far away", {40, 0}, {-30, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepWorld w;
        b2Fixture& wall = w.box({0, 0}, 0.05f, 2.0f, {0, 0}, true);
        b2Fixture& ball = w.ball(c.ballAt, 0.1f, c.ballVelocity);
        w.world.Step(0.0f, 1, 1);  // fixtures into the broad phase
        EXPECT_EQ(canPassThrough(wall, ball, kDt), c.fastEnough);
        EXPECT_EQ(needsSweep(w.world, *wall.GetBody(), motionBound(ball, kDt), kDt), c.swept);
    }
}

TEST(ContinuousSweep, SensorsAndOtherContinuousBodiesNeverCallForASweep) {
    SweepWorld w;
    b2Fixture& wall = w.box({0, 0}, 0.05f, 2.0f, {0, 0}, true);
    b2Fixture& fastBullet = w.box({0.3f, 0}, 0.1f, 0.1f, {-30, 0}, true);
    w.world.Step(0.0f, 1, 1);
    EXPECT_FALSE(needsSweep(w.world, *wall.GetBody(), motionBound(fastBullet, kDt), kDt));
    wall.SetSensor(true);
    w.ball({0.3f, 0.5f}, 0.1f, {-30, 0});
    w.world.Step(0.0f, 1, 1);
    EXPECT_FALSE(needsSweep(w.world, *wall.GetBody(), 1.0f, kDt));
}

// A stroke is one body with a fixture per point, searched around once as a whole: a fast ball
// inside the body's box but far from every one of its fixtures must not call for a sweep.
TEST(ContinuousSweep, ABodyOfManyFixturesIsSweptOnlyForWhatNearsOneOfThem) {
    struct Case {
        const char* name;
        b2Vec2 ballAt;
        bool swept;
    };
    const Case cases[] = {
        {"fast ball beside the last post", {10.3f, 0}, true},
        {"fast ball between two posts", {5.0f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepWorld w;
        b2Fixture& first = w.box({0, 0}, 0.05f, 2.0f, {0, 0}, true);
        b2Body& posts = *first.GetBody();
        for (float x : {-10.0f, 10.0f}) {
            b2PolygonShape shape;
            shape.SetAsBox(0.05f, 2.0f, {x, 0}, 0.0f);
            posts.CreateFixture(&shape, 1.0f);
        }
        b2Fixture& ball = w.ball(c.ballAt, 0.1f, {-30, 0});
        w.world.Step(0.0f, 1, 1);
        EXPECT_EQ(needsSweep(w.world, posts, motionBound(ball, kDt), kDt), c.swept);
    }
}
