/*
 * Checks ray casts, collider bounds and debug lines of the 3D world against hand-placed shapes
 * whose hit distances can be worked out on paper. The fixture installs the world on a fresh engine
 * and sets boxes, a sphere, a capsule and a one-sided mesh around the origin. The tests cast rays
 * at them, some right after a collider was moved, disabled or edited; no frame runs in between, so
 * the change has to count by the next query. The last test takes its colliders from a scene file
 * instead.
 */
#include "platform/world3d/World3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/scene/SceneLoader.h"
#include "platform/world3d/World3DBuild.h"
#include "platform/world3d/World3DTypes.h"

namespace {

using eng::Shape3D;

// The engine has to stay declared before the world, which is installed on it during member
// initialisation. From (0, 1, 0) the axes lead to different targets: Tall on +x, Ball on -x, Zone
// on +z and Hidden on -z.
struct RayWorld : ::testing::Test {
    eng::Engine e{test::testConfig()};
    eng::World3D& world = eng::World3D::install(e);
    void SetUp() override {
        e.project().layers = {"Default", "TransparentFX", "Ignore Raycast"};
        test::addFloor(e);
        test::addPillar(e, "Tall", 3.0f, 0.0f, {1.0f, 3.0f, 1.0f});
        auto& ball = e.createObject("Ball");
        ball.setPosition({-3.0f, 1.0f, 0.0f});
        ball.add<eng::Collider3D>().shape = Shape3D::Sphere;
        auto& zone = test::addBox(e, "Zone", {0.0f, 1.0f, 5.0f}, {2.0f, 2.0f, 1.0f});
        zone.isTrigger = true;
        auto& hidden = test::addBox(e, "Hidden", {0.0f, 1.0f, -5.0f}, {2.0f, 2.0f, 1.0f});
        // Layer 2 is the index of "Ignore Raycast" in the list above.
        hidden.object().setLayer(2);
        auto& pole = e.createObject("Pole");
        pole.setPosition({0.0f, 1.0f, 8.0f});
        auto& cap = pole.add<eng::Collider3D>();
        cap.shape = Shape3D::Capsule;
        cap.radius = 0.25f;
        cap.height = 2.0f;
        auto& ramp = e.createObject("Quad");
        ramp.setPosition({-8.0f, 0.0f, 0.0f});
        auto& mesh = ramp.add<eng::Collider3D>();
        mesh.shape = Shape3D::Mesh;
        // A wall facing -x, one sided.
        mesh.vertices = {{0, 0, -1}, {0, 0, 1}, {0, 2, 1}, {0, 2, -1}};
        // Winding decides the facing: for 0, 1, 2 the edges (0, 0, 2) and (0, 2, 2) have the cross
        // product (-4, 0, 0), so the front looks towards -x.
        mesh.triangles = {0, 1, 2, 0, 2, 3};
    }
};

TEST_F(RayWorld, FirstHitReportsColliderObjectPointNormalDistanceAndBounds) {
    struct Case {
        const char* what;
        glm::vec3 from, dir;
        float reach;
        const char* hit;  // nullptr: nothing
        float distance;
        glm::vec3 normal;
        float tolerance = 1e-3f;  // curved shapes are found by iteration
    };
    // Distances run to the near surface: Tall is centred at x = 3 and 1 wide, so its face is at
    // 2.5 and a reach of 2.4 falls short. The capsule ray starts at z = 7, beyond Zone, and meets
    // the pole of radius 0.25 at 8 - 0.25 = 7.75.
    const Case cases[] = {
        {"box side", {0, 1, 0}, {1, 0, 0}, 10, "Tall", 2.5f, {-1, 0, 0}},
        {"box out of reach", {0, 1, 0}, {1, 0, 0}, 2.4f, nullptr, 0, {}},
        {"long direction is only a direction", {0, 5, 0}, {0, -3, 0}, 10, "Floor", 5.0f, {0, 1, 0}},
        {"sphere", {0, 1, 0}, {-1, 0, 0}, 10, "Ball", 2.5f, {1, 0, 0}},
        {"trigger reported", {0, 1, 0}, {0, 0, 1}, 10, "Zone", 4.5f, {0, 0, -1}},
        {"capsule", {0, 1, 7}, {0, 0, 1}, 10, "Pole", 0.75f, {0, 0, -1}, 1e-2f},
        {"Ignore Raycast layer skipped", {0, 1, 0}, {0, 0, -1}, 10, nullptr, 0, {}},
        {"starting inside a box", {3, 1, 0}, {1, 0, 0}, 5, nullptr, 0, {}},
        {"mesh front face", {-9, 1, 0}, {1, 0, 0}, 5, "Quad", 1.0f, {-1, 0, 0}},
        {"mesh back face", {-6, 1, 0}, {-1, 0, 0}, 5, nullptr, 0, {}},
        {"zero direction", {0, 1, 0}, {0, 0, 0}, 5, nullptr, 0, {}},
        {"zero reach", {0, 1, 0}, {1, 0, 0}, 0, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RayHit3D h = world.raycast(c.from, c.dir, c.reach);
        if (!c.hit) {
            EXPECT_FALSE(h.hit()) << (h.object() ? h.object()->name() : "");
            continue;
        }
        ASSERT_TRUE(h.hit());
        EXPECT_EQ(h.object()->name(), c.hit);
        EXPECT_EQ(h.collider.get(), h.object()->get<eng::Collider3D>());
        EXPECT_NEAR(h.distance, c.distance, c.tolerance);
        // Normalizing matters for the direction (0, -3, 0), whose distance is 5 and not 5 / 3. The
        // zero direction never gets here, since it expects no hit.
        EXPECT_NEAR(glm::distance(h.point, c.from + glm::normalize(c.dir) * c.distance), 0.0f,
                    c.tolerance);
        EXPECT_NEAR(glm::distance(h.normal, c.normal), 0.0f, c.tolerance);
        eng::Bounds3D b = h.collider->bounds();
        EXPECT_EQ(h.bounds.min, b.min);
        EXPECT_EQ(h.bounds.max, b.max);
    }
}

TEST_F(RayWorld, HitBoundsAreTheWorldBoxOfTheShapeAsPlaced) {
    eng::RayHit3D h = world.raycast({0, 1, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(h.hit());
    EXPECT_EQ(h.bounds.size(), glm::vec3(1.0f, 3.0f, 1.0f)) << "exact, no collision margin";
    EXPECT_EQ(h.bounds.min.y, 0.0f);

    // Turned and scaled, the bounds grow with the footprint.
    eng::Object& tall = *e.find("Tall");
    tall.setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    tall.setLocalScale({2.0f, 1.0f, 2.0f});
    h = world.raycast({0, 1, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(h.hit());
    // The 2 by 2 footprint turned by 45 degrees is as wide as its diagonal, 2.83, and its corner
    // now points at the ray, at 3 - 1.41 = 1.59.
    EXPECT_NEAR(h.bounds.size().x, 2.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(h.distance, 3.0f - std::sqrt(2.0f), 1e-3f) << "the shape turned with its object";

    eng::Object& ball = *e.find("Ball");
    eng::Bounds3D bb = ball.get<eng::Collider3D>()->bounds();
    EXPECT_EQ(bb.size(), glm::vec3(1.0f));
}

TEST_F(RayWorld, CollidersFollowTheirObjectsAndLeaveWhenDisabledOrDestroyed) {
    eng::Object& tall = *e.find("Tall");
    tall.setPosition({5.0f, 1.5f, 0.0f});
    EXPECT_NEAR(world.raycast({0, 1, 0}, {1, 0, 0}, 10).distance, 4.5f, 1e-3f);
    tall.get<eng::Collider3D>()->setEnabled(false);
    EXPECT_FALSE(world.raycast({0, 1, 0}, {1, 0, 0}, 10).hit());
    tall.get<eng::Collider3D>()->setEnabled(true);
    EXPECT_TRUE(world.raycast({0, 1, 0}, {1, 0, 0}, 10).hit());
    e.destroyNow(tall);
    EXPECT_FALSE(world.raycast({0, 1, 0}, {1, 0, 0}, 10).hit());

    // A mesh edited in place (same counts) is rebuilt too.
    auto& quad = *e.find("Quad")->get<eng::Collider3D>();
    // Comparing vertex counts would miss this edit. The wall moves from x = -8 to -7.5, which is
    // 1.5 away from the ray's start at -9.
    for (auto& v : quad.vertices)
        v.x += 0.5f;
    EXPECT_NEAR(world.raycast({-9, 1, 0}, {1, 0, 0}, 5).distance, 1.5f, 1e-3f);

    // A reach of 6 covers Zone at 4.5 but ends before the pole at 7.75, so nothing solid can
    // answer in its place.
    EXPECT_FALSE(world.raycast({0, 1, 0}, {0, 0, 1}, 6, 0xffffffffu, false).hit())
        << "triggers left out on request";
    EXPECT_TRUE(world.raycast({0, 1, 0}, {0, 0, -1}, 10, 0xffffffffu, true).hit())
        << "an explicit mask reaches every layer";
}

TEST_F(RayWorld, DebugLinesLastOneFrame) {
    world.debugRay({0, 0, 0}, {1, 0, 0}, eng::Color::black());
    world.debugLine({0, 0, 0}, {0, 1, 0}, eng::Color::white());
    EXPECT_EQ(world.debugLines().size(), 2u);
    e.runFrame();
    world.debugLine({0, 0, 0}, {0, 1, 0}, eng::Color::white());
    // One entry rather than three: the frame dropped the earlier ray and line.
    ASSERT_EQ(world.debugLines().size(), 1u);
    EXPECT_EQ(world.debugLines()[0].to, glm::vec3(0, 1, 0));
}

TEST(World3DScene, CollidersLoadFromSceneFiles) {
    eng::Engine e{test::testConfig()};
    e.scenes().loadFileNow(BRIMFUL_TEST_SCENES "/world3d/shapes.json");
    auto& world = e.service<eng::World3D>();
    EXPECT_EQ(world.colliders().size(), 2u);
    eng::RayHit3D h = world.raycast({0, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(h.hit());
    EXPECT_EQ(h.object()->name(), "Crate");
    EXPECT_NEAR(h.distance, 4.0f, 1e-3f);
}

}  // namespace
