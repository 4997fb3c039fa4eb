/*
 * Runs an AI agent in a small 3D world and checks when it rests, patrols, wanders, chases and
 * attacks, with either a capsule mover or a navigation agent moving it. The first fixture builds
 * agents on a bare floor: each is configured while inactive, then activated, then stepped frame by
 * frame. An agent starts out resting, so with the default rest the first frame merely ends it and
 * behaviour shows from the second frame on. The second fixture loads a whole scene and follows its
 * agents over a long run, then steers one with the pointer.
 */
#include "behaviours/AIWithCharacterController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/automation/Snapshot.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/NavAgent.h"
#include "platform/world3d/TopView3D.h"
#include "platform/world3d/World3D.h"
#include "platform/world3d/World3DBuild.h"

namespace {

using Ctl = AIControllerType;
using Beh = AIBehaviourType;
using AI = AIWithCharacterController;

// The length of one engine frame, used to turn speeds into the distance expected of a single step.
constexpr float kDt = 1.0f / 60.0f;

const char* name(Ctl c) {
    return c == Ctl::CharacterMover ? "mover" : "nav agent";
}

// A 20 x 20 floor; agents stand on it at y = 0.
struct Roaming : ::testing::Test {
    // GoogleTest builds a new fixture, and so a new engine, for each test. The cases looped over
    // inside one test share it, which is why they destroy their objects before the next case
    // begins.
    eng::Engine e{test::testConfig()};
    void SetUp() override {
        AI::registerType(e.registry());  // delayed calls find "EndAttack" by name
        test::addFloor(e);
    }

    /// An agent with its animation parameters and mover or navigation agent, set up by the
    /// callback before its creation step runs.
    AI& agent(glm::vec3 at, Ctl ctl, Beh beh, const std::function<void(AI&)>& setup = {}) {
        // Created inactive, so that the components and the callback's settings are in place when
        // activate() runs the creation step. Fields set after that would come too late for
        // whatever the step reads.
        auto& o = e.createObject("Agent", nullptr, true);
        o.setPosition(at);
        auto& anim = o.add<eng::AnimParams>();
        // The animation parameters the tests read back: "walk" as a state, "attack" as a count of
        // triggers.
        anim.bools = {"walk"};
        anim.triggers = {"attack"};
        if (ctl == Ctl::CharacterMover)
            o.add<eng::CapsuleMover>();
        else
            o.add<eng::NavAgent>();
        auto& ai = o.add<AI>();
        ai.AIControllerType = ctl;
        ai.AIBehaviourType = beh;
        if (setup) setup(ai);
        e.activate(o);
        return ai;
    }
    // A bare object with a position, serving as chase target or waypoint. It has no collider, so
    // it cannot block an agent.
    eng::Object& marker(const char* n, glm::vec3 at) {
        auto& o = e.createObject(n);
        o.setPosition(at);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    }
    // Dereferences without a check: the object must have AnimParams, as those made by agent() do.
    static eng::AnimParams& anim(AI& ai) { return *ai.object().get<eng::AnimParams>(); }
};

TEST_F(Roaming, ChasesOnlyATargetStrictlyInsideChaseRadius) {
    struct Case {
        Ctl ctl;
        float distance;
        bool chased;
    };
    const Case cases[] = {{Ctl::CharacterMover, 8.0f, false},
                          {Ctl::CharacterMover, 7.99f, true},
                          {Ctl::NavAgent, 8.0f, false},
                          {Ctl::NavAgent, 7.99f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.ctl)) + " at " + std::to_string(c.distance));
        // The agent stands at x -4 on the same z, so the gap is exactly the case's distance: for 8
        // the target is at x 4, for 7.99 at 3.99. The radius under test is the default, as the
        // setup leaves chaseRadius alone.
        auto& target = marker("Target", {c.distance - 4.0f, 0.0f, 2.0f});
        // Patrol without waypoints stands still, so any motion is the chase.
        AI& ai = agent({-4.0f, 0.0f, 2.0f}, c.ctl, Beh::PATROL, [&](AI& a) {
            a.enableChaseFunc = true;
            a.chaseTarget = &target;
        });
        frames(1);  // the first rest ends
        ASSERT_FALSE(ai.isResting);
        frames(1);
        if (c.ctl == Ctl::CharacterMover) {
            // A patrol step covers 3 / root 2 / 60 = 0.035, so 0.03 is a little less than one
            // frame of walking. Without a chase the position must not change at all.
            float moved = ai.object().position().x + 4.0f;
            if (c.chased)
                EXPECT_GT(moved, 0.03f);
            else
                EXPECT_EQ(moved, 0.0f);
        } else {
            // The destination shows the decision at once, whereas the agent itself may have barely
            // moved after one frame. The 0.1 leaves room for the target being placed on the
            // navigation mesh.
            auto* nav = ai.object().get<eng::NavAgent>();
            EXPECT_EQ(glm::distance(nav->destination(), target.position()) < 0.1f, c.chased);
        }
        // A leftover agent or target would stand in the way of the next case.
        e.destroyNow(ai.object());
        e.destroyNow(target);
    }
}

TEST_F(Roaming, AttacksOnlyStrictlyInsideAttackRadiusMeasuredFromItsOwnPosition) {
    struct Case {
        Ctl ctl;
        float distance;
        bool attacked;
    };
    const Case cases[] = {{Ctl::CharacterMover, 1.0f, false},
                          {Ctl::CharacterMover, 0.99f, true},
                          {Ctl::NavAgent, 1.0f, false},
                          {Ctl::NavAgent, 0.99f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.ctl)) + " at " + std::to_string(c.distance));
        auto& target = marker("Target", {c.distance, 0.0f, -3.0f});
        AI& ai = agent({0.0f, 0.0f, -3.0f}, c.ctl, Beh::PATROL, [&](AI& a) {
            a.enableChaseFunc = true;
            a.chaseTarget = &target;
            a.walkSpeed = 0.0f;  // the distance after the step is the distance set up
        });
        // The first frame ends the rest, the second chases and then measures the distance for the
        // attack.
        frames(2);
        EXPECT_EQ(anim(ai).triggerCount("attack"), c.attacked ? 1 : 0);
        // An attack puts the agent to rest and leaves the delayed EndAttack to wake it, so the two
        // flags must go together.
        EXPECT_EQ(ai.isResting, c.attacked);
        EXPECT_EQ(ai.isInvoking("EndAttack"), c.attacked);
        if (c.attacked) {
            EXPECT_FALSE(anim(ai).getBool("walk"));
        }
        e.destroyNow(ai.object());
        e.destroyNow(target);
    }
}

TEST_F(Roaming, MoverGivesUpAChaseThatEndsOutsideChaseRadius) {
    // The target is 2 away, inside the radius of 2.2, so the chase begins. One step at -60 takes
    // the agent back by at least 60 / root 2 / 60 = 0.7, to 2.7 or more, and the check after the
    // step finds the target out of range. The agent then rests without having attacked.
    auto& target = marker("Target", {2.0f, 0.0f, 0.0f});
    AI& ai = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::PATROL, [&](AI& a) {
        a.enableChaseFunc = true;
        a.chaseTarget = &target;
        a.walkSpeed = -60.0f;  // steps backward, out of the radius, within one frame
        a.chaseRadius = 2.2f;
    });
    frames(2);
    EXPECT_TRUE(ai.isResting);
    EXPECT_EQ(anim(ai).triggerCount("attack"), 0);
    EXPECT_FALSE(anim(ai).getBool("walk"));
}

TEST_F(Roaming, PatrolArrivesOnlyStrictlyWithinArrivalDistanceAndWrapsToTheFirstWaypoint) {
    struct Case {
        const char* what;
        int waypoints;
        int start;
        float offset;  // of the current waypoint from the agent
        int next;
    };
    // The limit of 0.3 itself does not count as arrival. After the last of three waypoints, index
    // 2, comes (2 + 1) % 3 = 0.
    const Case cases[] = {
        {"at 0.3 not arrived", 3, 0, 0.3f, 0},
        {"at 0.31 not arrived", 3, 0, 0.31f, 0},
        {"at 0.29 arrived", 3, 0, 0.29f, 1},
        {"after the last comes the first", 3, 2, 0.0f, 0},
        {"a single waypoint again", 1, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The agent at (0, 0, 4), the current waypoint offset along x, the others farther.
        std::vector<eng::Object*> wps;
        // The other waypoints lie at x 2, 5 or 8, far outside the arrival distance, so just the
        // current one can be reached.
        for (int i = 0; i < c.waypoints; ++i)
            wps.push_back(
                &marker("W", {i == c.start ? c.offset : 2.0f + float(i) * 3.0f, 0.0f, 4.0f}));
        AI& ai = agent({0.0f, 0.0f, 4.0f}, Ctl::CharacterMover, Beh::PATROL, [&](AI& a) {
            for (auto* w : wps)
                a.patrolWayPoints.emplace_back(w);
            a.currentWaypointIndex = c.start;
            // Without speed the offset set up is still the offset when arrival is tested.
            a.walkSpeed = 0.0f;
        });
        frames(2);
        EXPECT_EQ(ai.currentWaypointIndex, c.next);
        // With a single waypoint the index goes from 0 to 0 and cannot show the arrival; the rest
        // that follows it does.
        EXPECT_EQ(ai.isResting, c.next != c.start || c.waypoints == 1);
        e.destroyNow(ai.object());
        for (auto* w : wps)
            e.destroyNow(*w);
    }
}

TEST_F(Roaming, PatrollingMoverAdvancesAtWalkSpeedOverRootTwoPressedToTheGround) {
    auto& w = marker("W", {8.0f, 0.0f, 0.0f});
    AI& ai = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::PATROL,
                   [&](AI& a) { a.patrolWayPoints = {&w}; });
    // Lets the first rest end, so that the step measured next is a full one.
    frames(1);
    glm::vec3 before = ai.object().position();
    frames(1);
    glm::vec3 step = ai.object().position() - before;
    // The heading is a level unit vector with an equally long downward part, scaled back to length
    // 1. That leaves 3 / root 2 = 2.12 units a second along the floor, or 0.035 a frame.
    EXPECT_NEAR(step.x, 3.0f / std::sqrt(2.0f) * kDt, 1e-5f);
    EXPECT_NEAR(step.z, 0.0f, 1e-6f);
    EXPECT_NEAR(ai.object().position().y, 0.0f, 0.02f) << "held by the floor";
    EXPECT_TRUE(anim(ai).getBool("walk"));
}

TEST_F(Roaming, RestsEndAtTheCountdownAndStandStillUntilThen) {
    // With (0, 0) the rest of the creation step ends at the first countdown.
    auto& w = marker("W", {8.0f, 0.0f, 0.0f});
    AI& quick = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::PATROL,
                      [&](AI& a) { a.patrolWayPoints = {&w}; });
    // Checked before any frame has run: the creation step itself begins the rest.
    EXPECT_TRUE(quick.isResting);
    EXPECT_FALSE(anim(quick).getBool("walk"));
    frames(1);
    EXPECT_FALSE(quick.isResting);
    EXPECT_TRUE(anim(quick).getBool("walk"));
    e.destroyNow(quick.object());

    // A half-second rest: the agent stands still, even with a target in reach.
    auto& target = marker("Target", {0.0f, 0.0f, 3.0f});
    AI& slow = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::PATROL, [&](AI& a) {
        a.patrolWayPoints = {&w};
        // Equal ends make the random duration a fixed one: 0.5 s is 30 frames. The checks fall
        // after 29 and 31 frames, leaving out the frame where rounding decides.
        a.resetTimeRange = {0.5f, 0.5f};
        a.enableChaseFunc = true;
        a.chaseTarget = &target;
    });
    frames(29);
    EXPECT_TRUE(slow.isResting);
    EXPECT_EQ(slow.object().position(), glm::vec3(0.0f));
    frames(2);
    EXPECT_FALSE(slow.isResting);
    EXPECT_TRUE(anim(slow).getBool("walk"));
}

TEST_F(Roaming, PatrolWithoutWaypointsStandsStill) {
    AI& ai = agent({1.0f, 0.0f, 1.0f}, Ctl::CharacterMover, Beh::PATROL);
    // Ten frames are well past the first rest, so the agent stands still for want of a waypoint
    // and not because it is resting.
    frames(10);
    EXPECT_EQ(ai.object().position(), glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(ai.isResting);
}

TEST_F(Roaming, NavAgentPatrolHeadsForTheSampledPointAndKeepsItWhenSamplingFails) {
    // A waypoint 1 unit beyond the floor's edge is sampled to the edge: never arrived.
    auto& off = marker("Off", {0.0f, 0.0f, 11.0f});
    AI& ai = agent({0.0f, 0.0f, 6.0f}, Ctl::NavAgent, Beh::PATROL,
                   [&](AI& a) { a.patrolWayPoints = {&off}; });
    auto& nav = *ai.object().get<eng::NavAgent>();
    // Three seconds to walk from z 6 to the floor's edge at z 10. The waypoint at 11 stays about a
    // unit away, more than the arrival distance, so the index does not advance.
    frames(180);
    EXPECT_GT(ai.object().position().z, 9.0f);
    EXPECT_EQ(ai.currentWaypointIndex, 0) << "arrival is measured to the waypoint itself";
    EXPECT_FALSE(ai.isResting);

    // Nothing on the mesh within 2 units: the destination stays where it was.
    glm::vec3 before = nav.destination();
    // Now 20 units past the edge, so no point of the mesh is near enough to replace the old
    // destination.
    off.setPosition({0.0f, 0.0f, 30.0f});
    frames(5);
    EXPECT_EQ(nav.destination(), before);
}

TEST_F(Roaming, WanderingMoverStandsUntilItsFirstHeadingIsDrawn) {
    AI& ai = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::WANDER, [](AI& a) {
        // Both random choices are pinned: a heading is certain to be drawn, and the period lasts
        // exactly 2 seconds.
        a.wanderRandom = 1.0f;  // a period's end always draws a new heading
        a.wanderTimeRange = {2.0f, 2.0f};
    });
    frames(1);  // the rest ends
    EXPECT_EQ(ai.wanderDirection, glm::vec3(0.0f));
    // Moving comes before drawing within a frame. This one still moves by the zero heading and
    // then draws a new one, which first takes effect in the frame after. The timer therefore still
    // reads its full 2 seconds.
    frames(1);
    EXPECT_EQ(ai.object().position(), glm::vec3(0.0f)) << "moved by the zero heading";
    glm::vec3 dir = ai.wanderDirection;
    EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
    EXPECT_EQ(dir.y, 0.0f);
    EXPECT_FLOAT_EQ(ai.wanderTimer, 2.0f);
    frames(1);
    glm::vec3 p = ai.object().position();
    // Unlike patrolling, wandering has no downward part to share the speed with: 3 / 60 = 0.05 a
    // frame instead of 0.035.
    EXPECT_NEAR(p.x, dir.x * 3.0f * kDt, 1e-5f) << "full walkSpeed";
    EXPECT_NEAR(p.z, dir.z * 3.0f * kDt, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 0.02f) << "level, no downward part";
}

TEST_F(Roaming, OnlyObstaclesTallerThanTheMoverCountAndTurnTheWanderer) {
    struct Case {
        float height;
        bool obstacle;
    };
    // The mover is 2 high, and a box of exactly that height does not count yet.
    const Case cases[] = {{1.5f, false}, {2.0f, false}, {2.01f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("box height " + std::to_string(c.height));
        // The box is 1 wide and centred on x 1.5, so its near face is at x 1, within the ray's
        // reach of 1.5.
        auto& box = test::addPillar(e, "Box", 1.5f, 0.0f, {1.0f, c.height, 4.0f});
        AI& ai = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, Beh::WANDER,
                       [](AI& a) { a.wanderRaycastDistance = 1.5f; });
        frames(1);
        // Set by hand once the rest is over, so that the agent faces the box instead of a random
        // way.
        ai.wanderDirection = {1.0f, 0.0f, 0.0f};
        ai.wanderTimer = 10.0f;  // no period ends: only the obstacle can turn it
        // The same engine serves all three heights; a line logged for one box must not count for
        // the next.
        e.log().clearEntries();
        EXPECT_EQ(ai.CheckForObstacle(), c.obstacle);
        EXPECT_EQ(e.log().contains("检测到障碍物：Box"), c.obstacle);
        // The direct call above tests detection alone; this frame shows that the wanderer acts on
        // it by changing its heading.
        frames(1);
        EXPECT_EQ(ai.wanderDirection != glm::vec3(1.0f, 0.0f, 0.0f), c.obstacle);
        e.destroyNow(ai.object());
        e.destroyNow(box.object());
    }
}

TEST_F(Roaming, EveryAttackSchedulesItsOwnEndAttack) {
    // The attacks come at frames 0 and 30, and each should end about 60 frames after its own
    // start. The checks at frames 61 and 91 fall just past those two ends. If the second attack
    // replaced the first one's delayed call, the agent would still be resting at frame 61.
    AI& ai = agent({0.0f, 0.0f, 0.0f}, Ctl::CharacterMover, static_cast<Beh>(7));
    ai.isResting = false;
    ai.StartAttack();
    frames(30);  // half a second
    ai.StartAttack();
    EXPECT_EQ(anim(ai).triggerCount("attack"), 2);
    frames(31);  // past the first attack's interval
    EXPECT_FALSE(ai.isResting);
    // Put back by hand, so that the second EndAttack has a rest to end and its call can be seen.
    ai.isResting = true;
    frames(30);  // past the second attack's interval
    EXPECT_FALSE(ai.isResting);
}

TEST_F(Roaming, SetUpKeepsOnlyTheChosenMoverAndAddsAMissingOne) {
    struct Case {
        Ctl ctl;
        bool addMover, addAgent;
        const char* error;  // expected error line, or nullptr
    };
    // An error is expected just where the chosen component is missing. A surplus one is removed
    // without complaint, and in each case exactly the chosen one remains.
    const Case cases[] = {
        {Ctl::CharacterMover, false, true, "AI缺少角色控制器组件，建议手动添加"},
        {Ctl::CharacterMover, true, true, nullptr},
        {Ctl::NavAgent, true, false, "AI缺少导航代理组件，建议手动添加"},
        {Ctl::NavAgent, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.ctl));
        e.log().clearEntries();
        auto& o = e.createObject("Agent", nullptr, true);
        auto& anim = o.add<eng::AnimParams>();
        anim.bools = {"walk"};
        if (c.addMover) o.add<eng::CapsuleMover>();
        if (c.addAgent) o.add<eng::NavAgent>();
        // Set before activate(), since the creation step decides by it which component to keep or
        // add.
        o.add<AI>().AIControllerType = c.ctl;
        e.activate(o);
        // The && keeps a null error from being passed to contains().
        EXPECT_EQ(c.error != nullptr && e.log().contains(c.error), c.error != nullptr);
        frames(1);  // the unwanted one goes at the end of the frame
        bool mover = c.ctl == Ctl::CharacterMover;
        EXPECT_EQ(o.get<eng::CapsuleMover>() != nullptr, mover);
        EXPECT_EQ(o.get<eng::NavAgent>() != nullptr, !mover);
        e.destroyNow(o);
    }
}

}  // namespace

namespace {

// The demo scene run headless: three agents roam among boxes for 20 seconds of game time.
struct RoamingDemo : ::testing::Test {
    eng::Engine e{test::testConfig()};
    void SetUp() override {
        // Must come before the load, because the scene creates its components by type name.
        AI::registerType(e.registry());
        e.scenes().loadFileNow(BRIMFUL_TEST_SCENES "/world3d/demo.json");
    }
    // Searches depth first through the children and returns a pointer into the given JSON, or
    // nullptr. The snapshot must outlive the pointer.
    static const nlohmann::json* findNamed(const nlohmann::json& objects, const std::string& n) {
        for (const auto& o : objects) {
            if (o["name"] == n) return &o;
            if (auto* k = findNamed(o["children"], n)) return k;
        }
        return nullptr;
    }
    static glm::vec3 vec(const nlohmann::json& j) { return {j[0], j[1], j[2]}; }
    // Returns a reference into the snapshot too. An object without the component throws, which
    // fails the test with a message instead of giving empty fields.
    static const nlohmann::json& aiFields(const nlohmann::json& o) {
        for (const auto& c : o["components"])
            if (c["type"] == "AIWithCharacterController") return c["fields"];
        throw std::runtime_error("no AIWithCharacterController");
    }
};

TEST_F(RoamingDemo, AgentsFollowTheirRoutesAndNeverPassThroughABox) {
    const char* names[] = {"Patroller", "WandererMover", "WandererAgent"};
    nlohmann::json start = eng::takeSnapshot(e)["objects"];
    auto& world = e.service<eng::World3D>();
    // Every box taller than a step: an agent's centre keeps a radius from its footprint.
    std::vector<eng::Bounds3D> blocks;
    // Leaves out the agents' own capsules, the floor and anything no higher than 0.3, which an
    // agent may step onto.
    for (eng::Collider3D* c : world.colliders())
        if (!dynamic_cast<eng::CapsuleMover*>(c) && c->object().name() != "Floor" &&
            c->bounds().max.y > 0.3f)
            blocks.push_back(c->bounds());
    // Guards the loop below: with no boxes found, its distance check would pass without testing a
    // thing.
    ASSERT_EQ(blocks.size(), 8u);

    auto* patroller = e.find("Patroller")->get<AI>();
    std::vector<int> visits;
    float travelled[3] = {0, 0, 0};
    glm::vec3 last[3];
    for (int i = 0; i < 3; ++i)
        last[i] = e.find(names[i])->position();
    for (int f = 0; f < 1200; ++f) {
        e.runFrame();
        // Records the index just when it changes, so the list is the order of visits and not one
        // entry a frame.
        if (visits.empty() || visits.back() != patroller->currentWaypointIndex)
            visits.push_back(patroller->currentWaypointIndex);
        for (int i = 0; i < 3; ++i) {
            glm::vec3 p = e.find(names[i])->position();
            // Adds up the path walked, as an agent that returns to its start would show no
            // distance between the ends.
            travelled[i] += glm::distance(p, last[i]);
            last[i] = p;
            ASSERT_GT(p.y, -0.02f) << names[i] << " sank into the floor at frame " << f;
            for (const auto& b : blocks) {
                // The gap along one axis, 0 while the centre lies within the box's span. For a box
                // from x 1 to 2 and an agent at 0.4 it is max(0.6, 0, -1.6) = 0.6. Inside the
                // footprint both gaps are 0 and the check fails.
                float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
                float dz = std::max({b.min.z - p.z, 0.0f, p.z - b.max.z});
                ASSERT_GT(std::sqrt(dx * dx + dz * dz), 0.45f)
                    << names[i] << " inside a box at frame " << f << " at " << p.x << ", " << p.z;
            }
        }
    }
    // It starts on the first waypoint; a full lap brings it back there, in order.
    ASSERT_GE(visits.size(), 6u);
    // The route has four waypoints, so the visits must run 0, 1, 2, 3, 0, 1 and on. The six
    // demanded above reach past the wrap.
    for (std::size_t i = 0; i < visits.size(); ++i)
        EXPECT_EQ(visits[i], int(i % 4)) << "visit " << i;

    nlohmann::json end = eng::takeSnapshot(e)["objects"];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GT(travelled[i], 8.0f);
        glm::vec3 from = vec((*findNamed(start, names[i]))["position"]);
        glm::vec3 to = vec((*findNamed(end, names[i]))["position"]);
        EXPECT_EQ(to, last[i]) << "the snapshot holds where the run left it";
        if (i > 0) {  // the patroller ends its lap where it began
            EXPECT_GT(glm::distance(from, to), 0.5f);
        }
    }
    // Shows that the snapshot carries the live field and not the value loaded from the scene.
    EXPECT_EQ(aiFields(*findNamed(end, "Patroller"))["currentWaypointIndex"], visits.back());
}

TEST_F(RoamingDemo, PointerOnTheMapMovesTheTargetAndThePatrollerChasesAndAttacksIt) {
    auto* patroller = e.find("Patroller")->get<AI>();
    e.runFrame();
    auto& anim = *patroller->object().get<eng::AnimParams>();
    eng::Object& target = *e.find("Target");
    auto* cam = eng::Camera::main(e);
    ASSERT_NE(cam, nullptr);
    // Two units from the patroller: near enough to be chased, yet outside the attack radius, so it
    // has to walk first.
    glm::vec3 spot = patroller->object().position() + glm::vec3(2.0f, 0.0f, 0.0f);
    // The pointer works in screen coordinates, so the spot is first taken to its place on the map
    // plane and then projected through the camera.
    e.input().feedPointerDown(cam->worldToScreen(eng::TopView3D::planePoint(spot)));
    e.runFrame();
    // Released after one frame, so the target is not dragged along while the patroller chases it.
    e.input().feedPointerUp();
    EXPECT_NEAR(target.position().x, spot.x, 0.05f);
    EXPECT_NEAR(target.position().z, spot.z, 0.05f);
    EXPECT_EQ(target.position().y, 0.0f) << "the height is kept";
    // Gives the chase 2 seconds at most and stops at the first attack, so the distance below is
    // the one at which it struck and must be under the attack radius of 1.
    for (int f = 0; f < 120 && anim.triggerCount("attack") == 0; ++f)
        e.runFrame();
    EXPECT_GE(anim.triggerCount("attack"), 1);
    EXPECT_LT(glm::distance(patroller->object().position(), target.position()), 1.0f);
}

}  // namespace
