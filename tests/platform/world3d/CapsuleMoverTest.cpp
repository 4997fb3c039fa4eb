/*
 * Walks a capsule through a small world of a floor and three obstacles, then checks where it ends
 * up and which contacts move() reports. Each call takes a displacement, not a speed. Most walks
 * include a downward part, because the mover has no gravity of its own and would otherwise not
 * drop off an edge. An object's position is at the capsule's feet, and its radius of 0.5 sets how
 * near it gets to a face.
 */
#include "platform/world3d/CapsuleMover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/world3d/World3D.h"
#include "platform/world3d/World3DBuild.h"

namespace {

// A floor, a wall facing -x at x = 3, a low step and a ledge too tall to step onto.
struct MoverWorld : ::testing::Test {
    eng::Engine e{test::testConfig()};
    eng::CapsuleMover* mover = nullptr;
    void SetUp() override {
        test::addFloor(e);
        // The numbers are the centre on x and z, then the full size: 1 wide around x = 3.5 puts
        // the near face at x = 3.
        test::addPillar(e, "Wall", 3.5f, 0.0f, {1.0f, 3.0f, 20.0f});
        test::addPillar(e, "Step", 0.0f, 3.5f, {4.0f, 0.2f, 1.0f});
        test::addPillar(e, "Ledge", 0.0f, -3.5f, {4.0f, 0.6f, 1.0f});
        auto& o = e.createObject("Walker");
        mover = &o.add<eng::CapsuleMover>();
    }
    glm::vec3 pos() const { return mover->object().position(); }
    // No frame is run between calls: each move takes effect at once, so pos() is up to date right
    // after.
    void walk(glm::vec3 perCall, int calls) {
        for (int i = 0; i < calls; ++i)
            mover->move(perCall);
    }
};

TEST_F(MoverWorld, StopsAtAWallWithoutEnteringItAndSlidesAlongIt) {
    // 60 calls of 0.1 would cover 6 units, twice the way to the wall, so the walk ends pressed
    // against it.
    walk({0.1f, -0.1f, 0.0f}, 60);
    EXPECT_LE(pos().x, 2.5f) << "the capsule's side stays out of the wall";
    EXPECT_GT(pos().x, 2.45f) << "it gets right up to it";
    float z = pos().z;
    auto r = mover->move({0.1f, -0.1f, 0.1f});
    EXPECT_TRUE(r.sides);
    EXPECT_NEAR(pos().z - z, 0.1f, 1e-4f) << "the part along the wall is kept";
    EXPECT_LE(pos().x, 2.5f);
}

TEST_F(MoverWorld, ClimbsLowStepsAndIsStoppedByTallerLedges) {
    // Toward +z onto the step at a patroller's pace: the round bottom first meets its edge.
    const float pace = 3.0f / std::sqrt(2.0f) / 60.0f;
    // The pace is about 0.035 a call, so 110 calls cover about 3.9 units: onto the step, which
    // starts at z = 3, but not past its far edge at z = 4.
    walk({0.0f, -pace, pace}, 110);
    EXPECT_GT(pos().z, 3.5f);
    EXPECT_NEAR(pos().y, 0.2f, 0.02f) << "standing on the step";
    EXPECT_TRUE(mover->isGrounded());

    mover->object().setPosition({0.0f, 0.0f, 0.0f});
    walk({0.0f, -0.05f, -0.05f}, 80);  // toward -z into the ledge
    EXPECT_GE(pos().z, -2.5f) << "the ledge face is at z = -3, the capsule radius 0.5";
    EXPECT_LT(pos().y, 0.05f);
}

TEST_F(MoverWorld, KeepsToTheGroundAndFallsWhenPushedDownOffAnEdge) {
    auto r = mover->move({0.05f, -0.05f, 0.0f});
    EXPECT_TRUE(r.below);
    EXPECT_NEAR(pos().x, 0.05f, 1e-5f) << "horizontal part unchanged by the downward push";
    EXPECT_GE(pos().y, -1e-4f);
    EXPECT_LT(pos().y, 0.02f);

    mover->object().setPosition({0.0f, 0.2f, 3.5f});  // on the step
    // Unhindered, 30 calls of 0.05 take z from 3.5 to 5.0, which is beyond the far edge at 4 by
    // more than the radius, so the step no longer holds the capsule up.
    walk({0.0f, -0.05f, 0.05f}, 30);                  // walk off its far side
    EXPECT_GT(pos().z, 4.5f);
    EXPECT_LT(pos().y, 0.05f) << "back on the floor";

    mover->object().setPosition({-5.0f, 2.0f, 0.0f});
    // With no downward part in the move, the height must stay as it was set, even in mid-air.
    walk({0.0f, 0.0f, 0.1f}, 5);
    EXPECT_FLOAT_EQ(pos().y, 2.0f) << "no gravity of its own";
}

TEST_F(MoverWorld, OtherMoversBlockButTheMoverIgnoresItself) {
    auto& other = e.createObject("Other");
    other.setPosition({0.0f, 0.0f, 2.0f});
    other.add<eng::CapsuleMover>();
    walk({0.0f, -0.05f, 0.05f}, 60);
    // 60 calls of 0.05 would reach z = 3, but the other capsule stands at z = 2, so the mover
    // stops at 2 - 0.5 - 0.5 = 1.
    EXPECT_LE(pos().z, 1.0f + 1e-3f) << "two radii apart";
    EXPECT_GT(pos().z, 0.9f);
    // Raised by 1 from the feet, the ray starts in the middle of the mover's own capsule, which is
    // 2 high.
    eng::RayHit3D h = eng::World3D::install(e).raycast(pos() + glm::vec3(0, 1, 0), {0, 0, 1}, 5);
    ASSERT_TRUE(h.hit()) << "rays start inside their own capsule and see the other";
    EXPECT_EQ(h.object(), &other);
    EXPECT_NEAR(h.bounds.size().y, 2.0f, 1e-5f);
}

}  // namespace
