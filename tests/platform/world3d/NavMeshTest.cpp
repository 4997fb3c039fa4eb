/*
 * Checks the navigation mesh around a block on a floor, and an agent that plans and walks on it.
 * setDestination() accepts or refuses a goal at once, but the path is planned in the next frame
 * and walked over the following ones, so the tests run frames before they check progress. The mesh
 * keeps about a radius clear of the block, hence the checks against 0.35 rather than 0. When a
 * static collider goes, mesh and path must both follow.
 */
#include "platform/world3d/NavAgent.h"

#include <gtest/gtest.h>

#include "platform/world3d/World3D.h"
#include "platform/world3d/World3DBuild.h"

namespace {

// A 10 x 10 floor with a tall 2 x 2 block in the middle.
struct NavWorld : ::testing::Test {
    eng::Engine e{test::testConfig()};
    // Declared after e because members are initialised in order and the world is installed into
    // that engine.
    eng::World3D& world = eng::World3D::install(e);
    eng::Collider3D* block = nullptr;
    void SetUp() override {
        test::addFloor(e, 10.0f);
        block = &test::addPillar(e, "Block", 0.0f, 0.0f, {2.0f, 3.0f, 2.0f});
    }
    eng::NavAgent& addAgent(glm::vec3 at) {
        auto& o = e.createObject("Agent");
        o.setPosition(at);
        return o.add<eng::NavAgent>();
    }
    /// Horizontal distance from p to the block's footprint (|x|, |z| <= 1).
    static float toBlock(glm::vec3 p) {
        // Each axis counts just the part beyond the block's half width of 1, so x = 1.5, z = 0 is
        // 0.5 away, and a point inside the footprint gives 0.
        float dx = std::max(0.0f, std::fabs(p.x) - 1.0f),
              dz = std::max(0.0f, std::fabs(p.z) - 1.0f);
        return std::sqrt(dx * dx + dz * dz);
    }
};

TEST_F(NavWorld, SamplingFindsTheNearestMeshPointWithinTheDistanceOnly) {
    // No frame has been run yet, so the mesh has to be there as soon as the world is asked about
    // it.
    EXPECT_GT(world.navPolygonCount(), 0);
    struct Case {
        const char* what;
        glm::vec3 at;
        float reach;
        bool found;
    };
    const Case cases[] = {
        {"on the floor", {3, 0, 3}, 0.5f, true},
        {"above the floor", {3, 1.5f, 3}, 2.0f, true},
        {"beside the block, kept a radius away", {1.2f, 0, 0}, 2.0f, true},
        {"far off the mesh", {0, 0, 30}, 2.0f, false},
        {"high above, out of reach", {3, 10, 3}, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = world.sampleNavMesh(c.at, c.reach);
        // Stops the case on a mismatch; where nothing should be found there is no point to check,
        // and the loop moves on.
        ASSERT_EQ(p.has_value(), c.found);
        if (!p) continue;
        EXPECT_LE(glm::distance(*p, c.at), c.reach);
        EXPECT_NEAR(p->y, 0.0f, 0.1f) << "on the floor's top";
        EXPECT_GT(toBlock(*p), 0.35f);
    }
}

TEST_F(NavWorld, AgentPlansOnTheNextStepWalksAroundTheBlockAndArrivesExactly) {
    auto& a = addAgent({-3.0f, 0.0f, 0.0f});
    a.speed = 2.0f;
    ASSERT_TRUE(a.setDestination({3.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(a.pathPending());
    e.runFrame();
    EXPECT_FALSE(a.pathPending());
    ASSERT_TRUE(a.hasPath());
    EXPECT_GT(a.remainingDistance(), 6.0f) << "around the block, not through it";
    glm::vec3 last = a.object().position();
    int frames = 0;
    // 600 frames are 10 s, enough for 20 units at speed 2. Hitting the cap means that the agent
    // got stuck on the way.
    for (; frames < 600 && a.remainingDistance() > 0.0f; ++frames) {
        e.runFrame();
        glm::vec3 p = a.object().position();
        EXPECT_LE(glm::distance(p, last), 2.0f / 60.0f + 1e-4f) << "no faster than speed";
        EXPECT_GT(toBlock(p), 0.35f) << "about a radius clear of the block, frame " << frames;
        last = p;
    }
    EXPECT_LT(frames, 600);
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    // The agent ends exactly on destination(), which may itself lie slightly off the requested
    // point because it is placed on the mesh. That is why the next check has a tolerance and this
    // one has none.
    EXPECT_EQ(a.object().position(), a.destination());
    EXPECT_LT(glm::distance(a.destination(), glm::vec3(3.0f, 0.0f, 0.0f)), 0.1f);
    EXPECT_GT(a.object().forward().x, 0.5f) << "turned to where it walked";
}

TEST_F(NavWorld, StoppingDistanceAndDestinationsOffTheMesh) {
    auto& a = addAgent({-3.0f, 0.0f, 3.0f});
    a.stoppingDistance = 1.0f;
    ASSERT_TRUE(a.setDestination({3.0f, 0.0f, 3.0f}));
    for (int i = 0; i < 400; ++i)
        e.runFrame();
    // The way along z = 3 is clear of the block. Halting 1 short of x = 3 leaves the agent at x =
    // 2, and the unit not walked still counts as remaining.
    EXPECT_NEAR(a.remainingDistance(), 1.0f, 1e-3f);
    EXPECT_NEAR(a.object().position().x, 2.0f, 1e-2f);

    glm::vec3 before = a.destination();
    EXPECT_FALSE(a.setDestination({0.0f, 0.0f, 40.0f}));
    EXPECT_EQ(a.destination(), before) << "a destination far off the mesh changes nothing";
    // The path to the earlier goal must outlive both the refused call and the next frame.
    e.runFrame();
    EXPECT_TRUE(a.hasPath());
}

TEST_F(NavWorld, MeshIsRebuiltWhenStaticCollidersComeOrGo) {
    auto& a = addAgent({-3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(a.setDestination({3.0f, 0.0f, 0.0f}));
    e.runFrame();
    EXPECT_GT(a.remainingDistance(), 6.0f);
    // The goal is not set again after this: the single frame below has to rebuild the mesh and
    // plan the agent's path anew.
    block->setEnabled(false);
    e.runFrame();
    EXPECT_TRUE(a.hasPath());
    // The agent has already moved a little, so the distance from its start is added back. The sum
    // is 6 for a straight line from x = -3 to 3, and more for a detour.
    EXPECT_NEAR(
        a.remainingDistance() + glm::distance(a.object().position(), glm::vec3(-3.0f, 0.0f, 0.0f)),
        6.0f, 0.1f)
        << "straight through where the block was";
    // The origin is the middle of the block's footprint, which the mesh now covers.
    EXPECT_TRUE(world.sampleNavMesh({0, 0, 0}, 0.1f).has_value());
}

TEST_F(NavWorld, AgentTeleportedByItsObjectIsPlacedAgain) {
    auto& a = addAgent({-3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(a.setDestination({-3.0f, 0.0f, 3.0f}));
    e.runFrame();
    // Moved through the object rather than the agent, and to 0.5 above the floor, so one frame has
    // to find the mesh again and set off from the new place.
    a.object().setPosition({3.0f, 0.5f, 3.0f});
    e.runFrame();
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.object().position().y, 0.0f, 0.1f) << "snapped down onto the mesh";
    // The destination is at x = -3, so even one frame of walking brings x below 3.
    EXPECT_LT(a.object().position().x, 3.0f) << "and heading for its destination again";
}

}  // namespace
