/*
 * Exercises the physics system as a whole through a running engine: ray and overlap queries, layer
 * rules, project settings, delivery of collisions and triggers, a large settling scene, and
 * loading from JSON. Most tests place objects, advance the engine, and then compare positions or
 * the names that Recorder components have collected. Two suites are driven by tables, one row per
 * ray or per action taken during delivery. Install is called repeatedly on one engine to reach the
 * same physics instance, so settings and statistics carry over within a test, while a new engine
 * starts each test afresh.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "PhysicsTestUtil.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;
using namespace physics_test;

namespace {

// Lanes of colliders along +x, one lane per ray case.
void buildRayLanes(Engine& e) {
    // Lanes are three units apart and no shape is more than two units high, so a ray along one
    // lane cannot touch the next. Boxes of width 1 at x = 2, 4 and 5 show their near faces at 1.5,
    // 3.5 and 4.5, which are the distances the cases expect.
    boxAt(e, "A", {2, 0}, {1, 1});  // lane y=0: A in front of B
    boxAt(e, "B", {5, 0}, {1, 1});
    boxAt(e, "Zone", {2, 3}, {1, 1}).get<BoxShape2D>()->setTrigger(true);  // lane y=3
    boxAt(e, "Behind", {5, 3}, {1, 1});
    boxAt(e, "Around", {0, 6}, {2, 2});  // lane y=6: the ray starts inside
    boxAt(e, "Next", {4, 6}, {1, 1});
    Object& round = e.createObject("Round");  // lane y=9: starts inside a capsule's box part
    round.setPosition({0, 9, 0});
    // The box part spans x from -1.5 to 1.5 and the round ends reach to 2. A ray from the middle
    // starts inside the box part but outside the right end circle, so that circle would be
    // reported if the parts were treated separately.
    auto& cap = round.add<CapsuleShape2D>();
    cap.setDirection(CapsuleDirection2D::Horizontal);
    cap.setSize({4, 1});
    boxAt(e, "AfterRound", {5, 9}, {1, 1});
    Object& water = boxAt(e, "OnWater", {2, 12}, {1, 1});  // lane y=12: layers
    water.setLayer(e.project().layerIndex("Water"));
    boxAt(e, "OnDefault", {5, 12}, {1, 1});
}

// One ray and its expected outcome. The expected distance is in world units whatever the length of
// dir, and it is not read when no hit is expected.
struct RayCase {
    const char* name;
    glm::vec2 origin, dir;
    float distance;
    std::vector<const char*> maskLayers;  // empty: all layers
    const char* expected;                 // nullptr: no hit
    float expectedDistance;
};

class Physics2DRay : public ::testing::TestWithParam<RayCase> {};

TEST_P(Physics2DRay, FirstHit) {
    const RayCase& c = GetParam();
    Engine e(quietConfig());
    buildRayLanes(e);
    auto& phys = Physics2D::install(e);
    std::uint32_t mask = kAllLayers;
    // An empty list keeps the mask of all layers; otherwise the mask starts at zero and gains one
    // named layer at a time.
    if (!c.maskLayers.empty()) {
        mask = 0;
        for (auto* l : c.maskLayers)
            mask |= phys.layerMask({l});
    }
    auto hit = phys.raycast(c.origin, c.dir, c.distance, mask);
    if (!c.expected) {
        // The message reads the hit only when the check fails, which is exactly when there is a
        // hit to name.
        EXPECT_FALSE(hit) << "hit " << hit->object->name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.expected);
    EXPECT_EQ(&hit->collider->object(), hit->object);
    EXPECT_NEAR(hit->distance, c.expectedDistance, 1e-3f);
    // The fraction is relative to the requested length, so a hit at 1.5 on a ray of 10 gives 0.15.
    EXPECT_NEAR(hit->fraction, c.expectedDistance / c.distance, 1e-4f);
    EXPECT_NEAR(hit->point.x, c.origin.x + c.expectedDistance * glm::normalize(c.dir).x, 1e-3f);
    // The hits in the table all come from rays along +x meeting a left face, so the normal points
    // back along -x. A case with another direction would need its own expected normal.
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
}

// TooShort stops at 1.4, just before the face at 1.5. Zero or negative lengths, a zero direction,
// which cannot be normalized, and a NaN origin must all give no hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Physics2DRay,
    ::testing::Values(
        RayCase{"FirstOfTwo", {0, 0}, {1, 0}, 10, {}, "A", 1.5f},
        RayCase{"DirectionLengthDoesNotMatter", {0, 0}, {7, 0}, 10, {}, "A", 1.5f},
        RayCase{"TooShort", {0, 0}, {1, 0}, 1.4f, {}, nullptr, 0},
        RayCase{"TriggerIsReported", {0, 3}, {1, 0}, 10, {}, "Zone", 1.5f},
        RayCase{"StartInsideSkipsThatCollider", {0, 6}, {1, 0}, 10, {}, "Next", 3.5f},
        RayCase{"StartInsideCapsuleSkipsItsRoundEnd", {0, 9}, {1, 0}, 10, {}, "AfterRound", 4.5f},
        RayCase{"MaskSkipsOtherLayers", {0, 12}, {1, 0}, 10, {"Default"}, "OnDefault", 4.5f},
        RayCase{"MaskKeepsItsLayer", {0, 12}, {1, 0}, 10, {"Water"}, "OnWater", 1.5f},
        RayCase{"ZeroLength", {0, 0}, {1, 0}, 0, {}, nullptr, 0},
        RayCase{"ZeroDirection", {0, 0}, {0, 0}, 10, {}, nullptr, 0},
        RayCase{"NegativeLength", {0, 0}, {1, 0}, -5, {}, nullptr, 0},
        RayCase{"NotANumber", {NAN, 0}, {1, 0}, 10, {}, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Physics2D, OverlapQueries) {
    Engine e(quietConfig());
    buildRayLanes(e);
    auto& phys = Physics2D::install(e);
    ASSERT_TRUE(phys.overlapPoint({2, 0}));
    EXPECT_EQ(phys.overlapPoint({2, 0})->object().name(), "A");
    // A ends at x = 2.5 and B starts at 4.5, so this point lies in the gap between them.
    EXPECT_EQ(phys.overlapPoint({3.5f, 0}), nullptr);
    // The circle reaches from 2.3 to 4.7, which overlaps each of the two boxes by 0.2.
    auto near = phys.overlapCircleAll({3.5f, 0}, 1.2f);
    EXPECT_EQ(near.size(), 2u);
    EXPECT_EQ(phys.overlapCircle({2, 12}, 0.1f, phys.layerMask({"Default"})), nullptr);
    // Once A is on this layer, the default ray mask passes over it and the same ray reaches B
    // behind it.
    e.find("A")->setLayer(e.project().layerIndex("Ignore Raycast"));
    EXPECT_EQ(phys.raycast({0, 0}, {1, 0}, 10, phys.defaultRaycastLayers())->object->name(), "B");
}

// ---- layers ----------------------------------------------------------------------------

TEST(Physics2D, CollisionMatrixSeparatesLayers) {
    Engine e(quietConfig());  // the project file ignores Gas against Water
    auto& phys = Physics2D::install(e);
    int gas = e.project().layerIndex("Gas"), water = e.project().layerIndex("Water");
    // The indexes are used as layers from here on, so the test stops if the project lacks either
    // name.
    ASSERT_GE(gas, 0);
    ASSERT_GE(water, 0);
    EXPECT_FALSE(phys.layersCollide(gas, water));
    EXPECT_TRUE(phys.layersCollide(water, water));
    Object& ground = boxAt(e, "Ground", {0, -0.5f}, {40, 1});
    ground.setLayer(water);
    Object& gasBall = ballAt(e, "Gas", {0, 1}, 0.25f);
    gasBall.setLayer(gas);
    Object& plain = ballAt(e, "Plain", {5, 1}, 0.25f);
    Object& late = ballAt(e, "Late", {10, 1}, 0.25f);
    step(e, 90);
    EXPECT_LT(pos2(gasBall).y, -1.0f);
    EXPECT_NEAR(pos2(plain).y, 0.25f, 0.03f);
    EXPECT_NEAR(pos2(late).y, 0.25f, 0.03f);
    // A layer change at run time takes effect: the resting ball drops through.
    late.setLayer(gas);
    // A ball at rest may have fallen asleep, and a sleeping body would stay in place even with
    // nothing left to hold it up.
    late.get<Body2D>()->wakeUp();
    step(e, 60);
    EXPECT_LT(pos2(late).y, -0.5f);
    // And the matrix can be changed at run time.
    phys.setLayersCollide(gas, water, true);
    // The ball has been falling since the start, so it is put back above the ground and its speed
    // cleared before it gets a second try at landing.
    gasBall.setPosition({0, 1, 0});
    gasBall.get<Body2D>()->setVelocity({0, 0});
    step(e, 90);
    EXPECT_NEAR(pos2(gasBall).y, 0.25f, 0.03f);
}

TEST(Physics2D, ReadsProjectSettings) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() /
               ("brimful-physics2d-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope closes the stream, so the file is complete on disk before the engine
        // reads it.
        std::ofstream f(dir / "project.json");
        // The ignore list holds one good pair, one pair with an unknown layer and one entry that
        // is no pair at all. The bad ones must be logged with their index and must not spoil the
        // good one.
        f << R"({"layers": ["Default", "Gas", "Water"], "fixedStep": 0.02,
                 "physics2d": {"gravity": [0, -1], "ignore": [["Gas", "Gas"], ["Nope", "Gas"], 3]}})";
    }
    EngineConfig cfg = quietConfig();
    cfg.assetsDir = dir;
    Engine e(cfg);
    auto& phys = Physics2D::install(e);
    EXPECT_EQ(phys.gravity(), glm::vec2(0, -1));
    // Indexes follow the order of the layers list, so 1 is Gas and 2 is Water. Gas ignores itself
    // but still meets Water.
    EXPECT_FALSE(phys.layersCollide(1, 1));
    EXPECT_TRUE(phys.layersCollide(1, 2));
    EXPECT_TRUE(e.log().contains("physics2d.ignore[1]: unknown layer"));
    EXPECT_TRUE(e.log().contains("physics2d.ignore[2]"));
    EXPECT_FLOAT_EQ(e.time().fixedDeltaTime(), 0.02f);
    std::filesystem::remove_all(dir);
}

// ---- contacts --------------------------------------------------------------------------

TEST(Physics2D, CollisionBeginReachesBothSidesOnce) {
    Engine e(quietConfig());
    Object& ground = boxAt(e, "Ground", {0, -0.5f}, {20, 1});
    auto& g = ground.add<Recorder>();
    Object& ball = ballAt(e, "Ball", {0, 1}, 0.25f);
    auto& b = ball.add<Recorder>();
    for (int i = 0; i < 120; ++i)
        e.runFrame();
    // Comparing the whole list proves a single report, although the ball goes on lying on the
    // ground. Being an assertion, it also guards the collisions[0] accesses below.
    ASSERT_EQ(b.begins, std::vector<std::string>{"Ground"});
    ASSERT_EQ(g.begins, std::vector<std::string>{"Ball"});
    const Collision2D& onBall = b.collisions[0];
    EXPECT_EQ(onBall.body, nullptr);  // the ground is static geometry
    EXPECT_EQ(onBall.ownCollider, ball.get<CircleShape2D>());
    ASSERT_GE(onBall.contactCount, 1);
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
    EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(onBall.relativeVelocity.y, 1.0f);  // the ground comes up at the ball
    const Collision2D& onGround = g.collisions[0];
    // Seen from the ground, the same contact is mirrored: the other body is the ball's, and both
    // the relative velocity and the normal change sign.
    EXPECT_EQ(onGround.body, ball.get<Body2D>());
    EXPECT_LT(onGround.relativeVelocity.y, -1.0f);
    EXPECT_NEAR(onGround.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_TRUE(b.triggers.empty());
}

TEST(Physics2D, EventsReachTheBodyObjectToo) {
    Engine e(quietConfig());
    boxAt(e, "Ground", {0, -0.5f}, {20, 1});
    Object& root = e.createObject("Root");
    root.setPosition({0, 2, 0});
    root.add<Body2D>();
    auto& onRoot = root.add<Recorder>();
    // The body sits on Root and the collider on the child, so the two recorders tell whether an
    // event reaches both objects, and just once each.
    Object& part = boxAt(e, "Part", {0, 0}, {1, 1}, &root);
    auto& onPart = part.add<Recorder>();
    for (int i = 0; i < 120; ++i)
        e.runFrame();
    EXPECT_EQ(onRoot.begins, std::vector<std::string>{"Ground"});
    EXPECT_EQ(onPart.begins, std::vector<std::string>{"Ground"});
}

TEST(Physics2D, TriggerEntryIsReportedOncePerEntry) {
    Engine e(quietConfig());
    // A tall capsule trigger (a box and two round ends inside) that the ball falls through along
    // its axis, touching each part in turn.
    Object& zone = e.createObject("Zone");
    auto& cap = zone.add<CapsuleShape2D>();
    cap.setSize({1, 4});
    cap.setTrigger(true);
    auto& onZone = zone.add<Recorder>();
    Object& ball = ballAt(e, "Ball", {0, 4}, 0.2f);
    auto& onBall = ball.add<Recorder>();
    for (int i = 0; i < 90; ++i)
        e.runFrame();
    EXPECT_LT(pos2(ball).y, -3.0f);  // passed through
    // The ball passes from one round end through the box part to the other, yet the list has one
    // name, so entries have to be counted per collider and not per inner shape.
    EXPECT_EQ(onZone.triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(onBall.triggers, std::vector<std::string>{"Zone"});
    // A trigger pair must be reported as a trigger only, never as a collision as well.
    EXPECT_TRUE(onZone.begins.empty());
    EXPECT_TRUE(onBall.begins.empty());
    // A second entry is a second report.
    ball.setPosition({0, 4, 0});
    ball.get<Body2D>()->setVelocity({0, 0});
    for (int i = 0; i < 90; ++i)
        e.runFrame();
    // The ball had left the zone below y = -3, so bringing it back above makes this a new entry
    // and not a continued overlap.
    EXPECT_EQ(onZone.triggers.size(), 2u);
}

// What a recipient does to the world during delivery; the run must go on and other events of
// the same step must still arrive.
struct DeliveryCase {
    const char* name;
    // Self is the ball that received the event, and other is the object it landed on.
    std::function<void(Engine&, Object& self, Object& other)> action;
};

class Physics2DDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(Physics2DDelivery, RecipientMayChangeAnything) {
    Engine e(quietConfig());
    // Three balls land in the same step: the first on its own ground, whose recipient acts on
    // it; the others on a shared ground.
    Object& ground = boxAt(e, "Ground", {0, -0.5f}, {2, 1});
    // Some actions below fetch the ground's Body2D to retype or destroy it, so the ground needs
    // one even though it would hold the ball without it.
    ground.add<Body2D>().setBodyType(BodyType2D::Static);
    ground.add<Recorder>();
    Object& shared = boxAt(e, "Shared", {10, -0.5f}, {10, 1});
    auto& onShared = shared.add<Recorder>();
    std::vector<Object*> balls;
    std::vector<Recorder*> recs;
    for (int i = 0; i < 3; ++i) {
        // This gives x = 0, 10 and 13: the first ball over its own ground, which spans -1 to 1,
        // and the others over the shared one, which spans 5 to 15. Equal heights make them land
        // together.
        Object& b = ballAt(e, "Ball" + std::to_string(i),
                           {i == 0 ? 0.0f : 7.0f + float(i) * 3.0f, 1}, 0.25f);
        balls.push_back(&b);
        recs.push_back(&b.add<Recorder>());
    }
    Engine* eng = &e;
    bool acted = false;
    recs[0]->onBegin = [&, eng](const Collision2D& c) {
        if (acted) return;
        // The flag is set before the action, so a collision that begins during or after it cannot
        // run the action a second time.
        acted = true;
        GetParam().action(*eng, *balls[0], *c.object);
    };
    for (int i = 0; i < 120; ++i)
        e.runFrame();
    // Depending on the case, the first ball or its ground may be destroyed by now, so nothing from
    // here on may use balls[0], recs[0] or ground.
    EXPECT_TRUE(acted);
    // The other balls' events were all delivered, to both sides.
    EXPECT_EQ(recs[1]->begins, std::vector<std::string>{"Shared"});
    EXPECT_EQ(recs[2]->begins, std::vector<std::string>{"Shared"});
    // The comparison fixes the order as well as the names: Ball1 has to be reported before Ball2.
    EXPECT_EQ(onShared.begins, (std::vector<std::string>{"Ball1", "Ball2"}));
    for (Object* o : e.allObjects()) {
        glm::vec3 p = o->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << o->name();
    }
    // The world is still sound: a new ball falls and lands somewhere.
    Object& probe = ballAt(e, "Probe", {20, 5}, 0.25f);
    for (int i = 0; i < 30; ++i)
        e.runFrame();
    // At x = 20 the probe is past the shared ground's right end at 15, so this only asks that
    // bodies added after the action still get moved.
    EXPECT_LT(pos2(probe).y, 5.0f);
}

// Box2D does not allow bodies to be created or destroyed from inside its step, so these actions
// succeed only if they are kept apart from it. Each row changes or removes something that belongs
// to the very contact being reported, or adds to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Physics2DDelivery,
    ::testing::Values(
        DeliveryCase{"DestroyOtherNow", [](Engine& e, Object&, Object& o) { e.destroyNow(o); }},
        DeliveryCase{"DestroyOtherLater", [](Engine& e, Object&, Object& o) { e.destroy(o); }},
        DeliveryCase{"DestroySelfNow", [](Engine& e, Object& s, Object&) { e.destroyNow(s); }},
        DeliveryCase{"DisableOtherCollider",
                     [](Engine&, Object&, Object& o) { o.get<Collider2D>()->setEnabled(false); }},
        DeliveryCase{"DeactivateOther", [](Engine&, Object&, Object& o) { o.setActive(false); }},
        DeliveryCase{"DestroyOtherBody",
                     [](Engine& e, Object&, Object& o) { e.destroyNow(*o.get<Body2D>()); }},
        DeliveryCase{"RetypeOtherAndSelf",
                     [](Engine&, Object& s, Object& o) {
                         // The two sides of the contact swap roles here: the static ground becomes
                         // movable and the falling ball stops reacting to forces.
                         o.get<Body2D>()->setBodyType(BodyType2D::Dynamic);
                         o.get<Body2D>()->setGravityScale(0.0f);
                         s.get<Body2D>()->setBodyType(BodyType2D::Kinematic);
                     }},
        DeliveryCase{"MoveAndRetag",
                     [](Engine&, Object& s, Object& o) {
                         o.setPosition({0, -100, 0});
                         o.setTag("Moved");
                         s.get<Body2D>()->setVelocity({0, 20});
                         s.get<Body2D>()->setGravityScale(-1.0f);
                     }},
        DeliveryCase{"AddCollidersAndBodies",
                     [](Engine& e, Object& s, Object&) {
                         ballAt(e, "Spawned", {30, 1}, 0.2f);
                         // The new box is a child of the ball, so the body being reported gains a
                         // collider in the middle of its own event.
                         boxAt(e, "Extra", {0, 0}, {0.5f, 0.5f}, &s);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the fixture scene ---------------------------------------------------------------

TEST(Physics2D, FiveHundredCirclesSettleInAContainer) {
    Engine e(quietConfig());
    e.scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) / "physics2d" /
                           "pour_500_circles.json");
    auto particles = e.findAllWithTag("DynamicParticle");
    ASSERT_EQ(particles.size(), 500u);
    for (int i = 0; i < 600; ++i)
        e.runFrame();
    // The container: floor top at y = 0, inner walls at x = -3 and 3, wall tops at y = 6.
    int outside = 0, nan = 0;
    float maxSpeed = 0.0f;
    for (Object* p : particles) {
        glm::vec3 q = p->position();
        // NaN makes each of the range comparisons below false, so without this separate count a
        // lost particle would pass as being inside the container.
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
            ++nan;
            continue;
        }
        if (q.x < -3.0f || q.x > 3.0f || q.y < 0.0f || q.y > 6.0f) ++outside;
        maxSpeed = std::max(maxSpeed, glm::length(p->get<Body2D>()->velocity()));
    }
    EXPECT_EQ(nan, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(maxSpeed, 0.5f);
    auto s = Physics2D::install(e).stats();
    // The 500 circles plus three more colliders in the scene file.
    EXPECT_EQ(s.colliderCount, 503);
    EXPECT_GT(s.touchingContactCount, 500);
    EXPECT_GE(s.stepMs, 0.0f);
    // Touching contacts are counted as they begin and end: destroying bodies ends theirs.
    for (Object* p : particles)
        e.destroy(*p);
    // The frame carries out the queued destruction, after which the running count of touching
    // contacts must be back at zero and not merely lower.
    e.runFrame();
    EXPECT_EQ(Physics2D::install(e).stats().touchingContactCount, 0);
}

TEST(Physics2D, SceneFieldsApply) {
    Engine e(quietConfig());
    nlohmann::json desc = nlohmann::json::parse(R"({"name": "Stroke", "position": [0, 10],
        "components": [{"type": "Body2D", "bodyType": "kinematic", "mass": 300, "autoMass": false,
                        "gravityScale": 0.5, "continuous": true, "velocity": [2, 0]}],
        "children": [{"name": "Collider", "components": [
            {"type": "BoxShape2D", "size": [2, 0.1], "offset": [1, 0], "trigger": true}]}]})");
    Object& o = e.scenes().buildHeld(desc, nullptr, "inline");
    // The object is built complete with its components and children and then activated, so the
    // settings from the description must survive activation.
    e.activate(o);
    Body2D& b = *o.get<Body2D>();
    EXPECT_EQ(b.bodyType(), BodyType2D::Kinematic);
    EXPECT_TRUE(b.continuous());
    EXPECT_FLOAT_EQ(b.gravityScale(), 0.5f);
    EXPECT_EQ(b.velocity(), glm::vec2(2, 0));
    // Box2D gives mass to dynamic bodies only, so the type is changed before the configured 300 is
    // checked.
    b.setBodyType(BodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(b.mass(), 300.0f);
    auto hit = Physics2D::install(e).raycast({5, 10}, {-1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider->isTrigger());
    // A width of 2 and an offset of 1 make the box span x from 0 to 2. No step has run, so the
    // velocity of 2 has not moved it yet.
    EXPECT_NEAR(hit->point.x, 2.0f, 1e-3f);
    // A copy carries the same settings.
    Object& copy = e.scenes().clone(o);
    EXPECT_FLOAT_EQ(copy.get<Body2D>()->mass(), 300.0f);
    EXPECT_EQ(copy.findChild("Collider")->get<BoxShape2D>()->size(), glm::vec2(2, 0.1f));
}

TEST(Physics2D, SceneFileErrorsNameTheField) {
    Engine e(quietConfig());
    try {
        e.scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) / "physics2d" /
                               "bad_body_type.json");
        // Reached only if loading does not throw. An exception of another type is not caught here
        // and fails the test too.
        FAIL() << "loaded a broken scene";
    } catch (const DataError& err) {
        // The message has to name both the field and the path of the object that holds it, so the
        // mistake can be found in a large scene file.
        EXPECT_NE(std::string(err.what()).find("Body2D.bodyType"), std::string::npos) << err.what();
        EXPECT_NE(std::string(err.what()).find("/Broken"), std::string::npos) << err.what();
    }
}

}  // namespace
