#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;
using namespace physics_test;

TEST(Body2D, StaticBodyFallsOnceMadeDynamic) {
    Engine e(quietConfig());
    Object& glass = ballAt(e, "Glass", {0, 5}, 0.5f, BodyType2D::Static);
    Body2D& body = *glass.get<Body2D>();
    step(e, 30);
    EXPECT_FLOAT_EQ(pos2(glass).y, 5.0f);
    body.setBodyType(BodyType2D::Dynamic);
    step(e, 30);
    EXPECT_LT(pos2(glass).y, 4.0f);
    EXPECT_LT(body.velocity().y, -3.0f);
    // And back: a static body stops at once.
    body.setBodyType(BodyType2D::Static);
    float y = pos2(glass).y;
    step(e, 10);
    EXPECT_FLOAT_EQ(pos2(glass).y, y);
}

TEST(Body2D, KinematicMovesByVelocityAndIgnoresGravity) {
    Engine e(quietConfig());
    Object& o = ballAt(e, "Lift", {0, 0}, 0.5f, BodyType2D::Kinematic);
    o.get<Body2D>()->setVelocity({1.0f, 0.0f});
    step(e, 60);
    EXPECT_NEAR(pos2(o).x, 1.0f, 1e-3f);
    EXPECT_NEAR(pos2(o).y, 0.0f, 1e-5f);
}

TEST(Body2D, ForceActsDuringTheNextStepOnly) {
    Engine e(quietConfig());
    Physics2D::install(e).setGravity({0, 0});
    Object& o = ballAt(e, "P", {0, 0}, 0.1f);
    Body2D& b = *o.get<Body2D>();
    b.setAutoMass(false);
    b.setMass(2.0f);
    b.addForce({12.0f, 0.0f});
    step(e, 1);
    const float once = 12.0f / 2.0f / 60.0f;
    EXPECT_NEAR(b.velocity().x, once, 1e-5f);
    step(e, 5);
    EXPECT_NEAR(b.velocity().x, once, 1e-5f);
    // An impulse changes the velocity at once, with no step.
    b.addImpulse({0.0f, 4.0f});
    EXPECT_NEAR(b.velocity().y, 2.0f, 1e-5f);
}

TEST(Body2D, FixedMassIgnoresCollidersAndAutoMassUsesThem) {
    Engine e(quietConfig());
    Object& line = e.createObject("Line");
    for (int i = 0; i < 3; ++i)
        boxAt(e, "Collider", {float(i), 0.0f}, {1.0f, 0.1f}, &line);
    step(e, 1);  // the colliders are in the world as static geometry
    // The colliders were there before the body: they give it its automatic mass at once.
    Body2D& b = line.add<Body2D>();
    EXPECT_NEAR(b.mass(), 3 * 1.0f * 0.1f, 1e-4f);  // density 1 x area
    b.setAutoMass(false);
    b.setMass(300.0f);
    b.setContinuous(true);
    EXPECT_FLOAT_EQ(b.mass(), 300.0f);
    step(e, 1);
    EXPECT_FLOAT_EQ(b.mass(), 300.0f);
    boxAt(e, "Collider", {3.0f, 0.0f}, {1.0f, 0.1f}, &line);  // a fixed mass stays fixed
    step(e, 1);
    EXPECT_FLOAT_EQ(b.mass(), 300.0f);
}

TEST(Body2D, GravityScaleSetsHowItFalls) {
    Engine e(quietConfig());
    Object& a = ballAt(e, "Zero", {0, 0}, 0.1f);
    Object& b = ballAt(e, "Up", {5, 0}, 0.1f);
    a.get<Body2D>()->setGravityScale(0.0f);
    b.get<Body2D>()->setGravityScale(-0.5f);
    step(e, 30);
    EXPECT_NEAR(pos2(a).y, 0.0f, 1e-5f);
    EXPECT_GT(pos2(b).y, 0.5f);
}

TEST(Body2D, CodeMovesBodyAndStepsWriteBack) {
    Engine e(quietConfig());
    Object& o = ballAt(e, "Ball", {0, 0}, 0.5f);
    o.setLocalPosition({0, 0, 3.0f});
    step(e, 10);
    EXPECT_LT(pos2(o).y, 0.0f);
    EXPECT_FLOAT_EQ(o.position().z, 3.0f);  // z is kept
    o.setPosition({10.0f, 20.0f, 3.0f});
    o.setEulerAngles({0, 0, 90.0f});
    o.get<Body2D>()->setVelocity({0, 0});
    step(e, 1);
    EXPECT_NEAR(pos2(o).x, 10.0f, 1e-4f);
    EXPECT_NEAR(pos2(o).y, 20.0f, 0.01f);
    EXPECT_NEAR(o.get<Body2D>()->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(o.eulerAngles().z, 90.0f, 0.01f);
    // Turning through the body shows on the object.
    o.get<Body2D>()->setAngularDamping(0.0f);
    o.get<Body2D>()->setAngularVelocity(90.0f);
    o.get<Body2D>()->setGravityScale(0.0f);
    step(e, 60);
    EXPECT_NEAR(o.eulerAngles().z, 180.0f, 1.0f);
}

TEST(Body2D, DeactivatedObjectLeavesTheSimulation) {
    Engine e(quietConfig());
    Object& ground = boxAt(e, "Ground", {0, 0}, {10, 1});
    ground.add<Body2D>().setBodyType(BodyType2D::Static);
    Object& ball = ballAt(e, "Ball", {0, 2}, 0.25f);
    ball.setActive(false);
    step(e, 30);
    EXPECT_FLOAT_EQ(pos2(ball).y, 2.0f);
    EXPECT_FALSE(ball.get<Body2D>()->simulated());
    ball.setActive(true);
    ground.setActive(false);
    step(e, 120);
    EXPECT_LT(pos2(ball).y, -2.0f);  // fell through where the ground was
    ground.setActive(true);
    ball.setPosition({0, 2, 0});
    ball.get<Body2D>()->setVelocity({0, 0});
    step(e, 120);
    EXPECT_NEAR(pos2(ball).y, 0.75f, 0.05f);
}

// A fast thin body shot at a thin wall: continuous detection must stop it, against a static wall
// and against a moving (dynamic) one.
struct ShotCase {
    const char* name;
    BodyType2D wall;
    bool continuous;
    bool expectThrough;
};

class Body2DShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(Body2DShot, ThinBulletAgainstThinWall) {
    const ShotCase& c = GetParam();
    Engine e(quietConfig());
    Physics2D::install(e).setGravity({0, 0});
    Object& wall = boxAt(e, "Wall", {0, 0}, {0.05f, 4.0f});
    Body2D& wb = wall.add<Body2D>();
    wb.setBodyType(c.wall);
    wb.setAutoMass(false);
    wb.setMass(1000.0f);
    Object& bullet = boxAt(e, "Bullet", {-3, 0}, {0.05f, 0.5f});
    Body2D& bb = bullet.add<Body2D>();
    bb.setContinuous(c.continuous);
    bb.setVelocity({400.0f, 0.0f});
    step(e, 10);
    bool through = pos2(bullet).x > pos2(wall).x;
    EXPECT_EQ(through, c.expectThrough) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Body2DShot,
    ::testing::Values(ShotCase{"StaticWall", BodyType2D::Static, true, false},
                      ShotCase{"DynamicWall", BodyType2D::Dynamic, true, false},
                      // Shows that the case above depends on the flag.
                      ShotCase{"DynamicWallWithoutContinuous", BodyType2D::Dynamic, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The other way round: a resting continuous wall (a stroke) and a fast body that is not
// continuous (a drop). The wall is swept only in steps where something near it moves fast, so
// this checks that such steps are found.
class Body2DShotAtContinuous : public ::testing::TestWithParam<bool> {};

TEST_P(Body2DShotAtContinuous, FastBodyAgainstRestingWall) {
    const bool continuousWall = GetParam();
    Engine e(quietConfig());
    Physics2D::install(e).setGravity({0, 0});
    Object& wall = boxAt(e, "Wall", {0, 0}, {0.05f, 4.0f});
    Body2D& wb = wall.add<Body2D>();
    wb.setAutoMass(false);
    wb.setMass(1000.0f);
    wb.setContinuous(continuousWall);
    step(e, 30);  // at rest: nothing near it moves
    Object& drop = boxAt(e, "Drop", {-3, 0}, {0.05f, 0.5f});
    drop.add<Body2D>().setVelocity({400.0f, 0.0f});
    step(e, 10);
    const bool through = pos2(drop).x > pos2(wall).x;
    EXPECT_EQ(through, !continuousWall);
}

INSTANTIATE_TEST_SUITE_P(Cases, Body2DShotAtContinuous, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "ContinuousWall" : "PlainWall");
                         });

// Each continuous wall is swept only for what can reach it within the step: a fast drop far
// off must not make a distant wall search its neighbourhood and sweep for a slower drop there
// that cannot reach it either.
TEST(Body2D, OnlyAContinuousWallSomethingFastCanReachIsSwept) {
    Engine e(quietConfig());
    Physics2D& physics = Physics2D::install(e);
    physics.setGravity({0, 0});
    auto wallAt = [&](const char* name, float x) -> Object& {
        Object& w = boxAt(e, name, {x, 0}, {0.05f, 4.0f});
        Body2D& b = w.add<Body2D>();
        b.setAutoMass(false);
        b.setMass(1000.0f);
        b.setContinuous(true);
        return w;
    };
    Object& near = wallAt("NearWall", 0.0f);
    Object& far = wallAt("FarWall", 30.0f);
    step(e, 5);
    // Fast enough to pass a wall's middle in a step (0.1 a step) but 1.5 units off the far wall.
    Object& slow = ballAt(e, "Slow", {28.5f, 0}, 0.08f);
    slow.get<Body2D>()->setVelocity({6.0f, 0.0f});
    Object& fast = ballAt(e, "Fast", {-3, 0}, 0.08f);
    fast.get<Body2D>()->setVelocity({400.0f, 0.0f});
    step(e, 1);
    EXPECT_EQ(physics.stats().sweptBodies, 1);
    step(e, 5);
    EXPECT_LT(pos2(fast).x, pos2(near).x);  // the near wall was swept and stopped it
    EXPECT_LT(pos2(slow).x, pos2(far).x);
}

// Pairs resting on a swept surface are left out of the time-of-impact pass; a fast drop
// arriving at the loaded surface, beside the pile or straight into it, must still be stopped,
// and the resting drops must stay on top.
class Body2DShotAtLoadedLedge : public ::testing::TestWithParam<bool> {};

TEST_P(Body2DShotAtLoadedLedge, FastDropsStopOnALedgeCarryingAPile) {
    const bool staticLedge = GetParam();
    Engine e(quietConfig());
    Object& ledge = boxAt(e, "Ledge", {0, 0}, {6.0f, 0.1f});
    Body2D& lb = ledge.add<Body2D>();
    if (staticLedge) {
        lb.setBodyType(BodyType2D::Static);
    } else {
        lb.setAutoMass(false);
        lb.setMass(1000.0f);
        lb.setGravityScale(0.0f);
        lb.setContinuous(true);
    }
    std::vector<Object*> drops;
    for (int i = 0; i < 12; ++i)
        drops.push_back(&ballAt(
            e, "Resting", {-2.0f + 0.17f * float(i % 6), 0.15f + 0.17f * float(i / 6)}, 0.08f));
    step(e, 120);
    for (glm::vec2 from : {glm::vec2(1.5f, 3.0f), glm::vec2(-1.6f, 3.0f)}) {
        Object& fast = ballAt(e, "Fast", from, 0.08f);
        fast.get<Body2D>()->setVelocity({0.0f, -300.0f});
        drops.push_back(&fast);
    }
    step(e, 20);
    for (Object* d : drops)
        EXPECT_GT(pos2(*d).y, pos2(ledge).y) << d->name() << " at x " << pos2(*d).x;
}

INSTANTIATE_TEST_SUITE_P(Cases, Body2DShotAtLoadedLedge, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "StaticLedge" : "ContinuousLedge");
                         });

TEST(Body2D, SettingsGivenTogetherSumTheMassOnceAndMatchTheSetters) {
    Engine e(quietConfig());
    auto line = [&](const char* name, float y) -> Object& {
        Object& o = e.createObject(name);
        for (int i = 0; i < 20; ++i)
            boxAt(e, "Collider", {float(i) * 0.2f, y}, {0.2f, 0.1f}, &o);
        return o;
    };
    Object& bySetters = line("BySetters", 0.0f);
    Object& byDef = line("ByDef", 5.0f);
    step(e, 1);
    Physics2D& physics = Physics2D::install(e);

    long long before = physics.stats().massComputations;
    Body2D& a = bySetters.add<Body2D>();
    a.setBodyType(BodyType2D::Dynamic);
    a.setAutoMass(false);
    a.setMass(300.0f);
    a.setContinuous(true);
    step(e, 1);
    const long long setters = physics.stats().massComputations - before;

    before = physics.stats().massComputations;
    Body2DDef def;
    def.mass = 300.0f;
    def.continuous = true;
    Body2D& b = byDef.add<Body2D>(def);
    step(e, 1);
    EXPECT_EQ(physics.stats().massComputations - before, 1);
    EXPECT_GT(setters, 1);

    EXPECT_FLOAT_EQ(b.mass(), a.mass());
    EXPECT_TRUE(b.continuous());
    EXPECT_FALSE(b.autoMass());
    EXPECT_EQ(b.bodyType(), BodyType2D::Dynamic);
    EXPECT_NEAR(b.worldCenterOfMass().x, a.worldCenterOfMass().x, 1e-5f);
}

// The engine sums the mass (Box2D's fixtures carry no density): it follows each collider's.
TEST(Body2D, AutomaticMassMatchesTheCollidersAreaTimesDensity) {
    Engine e(quietConfig());
    Object& o = e.createObject("Pair");
    Object& big = boxAt(e, "Big", {-1.0f, 0.0f}, {2.0f, 1.0f}, &o);
    big.get<BoxShape2D>()->setDensity(2.0f);
    boxAt(e, "Small", {1.0f, 0.0f}, {1.0f, 1.0f}, &o);
    Body2D& b = o.add<Body2D>();
    EXPECT_NEAR(b.mass(), 2.0f * 2.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(b.worldCenterOfMass().x, (4.0f * -1.0f + 1.0f * 1.0f) / 5.0f, 1e-4f);
    big.get<BoxShape2D>()->setDensity(0.0f);
    EXPECT_NEAR(b.mass(), 1.0f, 1e-4f);
    EXPECT_NEAR(b.worldCenterOfMass().x, 1.0f, 1e-4f);
}

// A copy goes through the file format: it holds the mass given, not the summed one, which for an
// automatic mass may be 0 or more than a file may give.
TEST(Body2D, CopiesKeepTheGivenMassWhateverTheSummedOne) {
    Engine e(quietConfig());
    struct Case {
        float density;
        glm::vec2 size;
    };
    for (const Case& c : {Case{0.0f, {1, 1}}, Case{1.0e6f, {100, 100}}}) {
        Object& o = boxAt(e, "Crate", {0, 0}, c.size);
        o.get<BoxShape2D>()->setDensity(c.density);
        Body2D& body = o.add<Body2D>();
        body.setMass(7.0f);
        ASSERT_TRUE(body.mass() == 0.0f || body.mass() > 1.0e6f) << body.mass();
        Object& copy = e.scenes().clone(o);
        ASSERT_NE(copy.get<Body2D>(), nullptr);
        EXPECT_TRUE(copy.get<Body2D>()->autoMass());
        EXPECT_FLOAT_EQ(copy.get<Body2D>()->fixedMass(), 7.0f);
    }
}
