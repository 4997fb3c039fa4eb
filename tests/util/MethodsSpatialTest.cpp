/*
 * Exercises the Methods helpers that act on scene objects: placement, aiming, movement, 2D and 3D
 * ray queries and the terrain layer lookup. Each test gets a new engine and three objects from the
 * fixture, sets up transforms or components, calls a helper and reads the result back from the
 * object. A child under a moved, turned and scaled parent shows whether a helper works in world or
 * local space. The ray tests also read the debug lines kept for the engine, which build up from
 * call to call, so the order of calls within those tests matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <set>

#include "platform/physics2d/Physics2D.h"
#include "platform/ui/UiRect.h"
#include "platform/world3d/Collider3D.h"
#include "platform/world3d/TerrainSurface.h"
#include "support/QuietEngine.h"
#include "util/Methods.h"
#include "util/MethodsDebugLines.h"

namespace {

using eng::Object;

// Compares axis by axis with an absolute tolerance, since positions that pass through a turned
// parent pick up small rounding errors.
void expectVecNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Same orientation, whichever sign the quaternion carries.
void expectSameTurn(glm::quat a, glm::quat b) {
    // A quaternion and its negation describe the same turn and have a dot product of -1, hence the
    // absolute value. The dot is the cosine of half the angle between the turns, so this tolerance
    // lets through a difference of about half a degree.
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f);
}

// A positive angle turns +x toward +y.
glm::quat aboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

// Gives every test its own engine and objects. The engine creates the objects and the fixture only
// holds references to them, so they must not be used beyond the engine's life.
class MethodsSpatial : public ::testing::Test {
  protected:
    MethodsSpatial() {
        // The 2D ray test looks up Ignore Raycast by this name, so the name has to stay in the
        // list.
        engine.project().layers = {"Default", "TransparentFX", "Ignore Raycast"};
        // A parent that is moved, turned and scaled, so that local and world values differ.
        parent.setPosition({10.0f, 5.0f, 0.0f});
        parent.setLocalRotation(aboutZ(90.0f));
        parent.setLocalScale({2.0f, 2.0f, 2.0f});
    }

    // Members are initialised in the order they are declared. The engine has to come first because
    // the next three call createObject on it, and parent has to precede node, which takes its
    // address.
    eng::Engine engine{test::quietConfig()};
    Object& parent = engine.createObject("Parent");
    Object& node = engine.createObject("Node", &parent);
    Object& other = engine.createObject("Other");
};

// ---- Placement -----------------------------------------------------------------------------

TEST_F(MethodsSpatial, ResetOfAUiElementGoesToItsParentsOriginAndOfANodeToTheWorldOrigin) {
    // Under the fixture's parent this local position is doubled to (6, 8, 2), turned to (-8, 6, 2)
    // and moved to (2, 11, 2) in the world. A reset that cleared only the local position would
    // leave the node at (10, 5, 0).
    node.setLocalPosition({3.0f, 4.0f, 1.0f});
    Methods::Reset(&node, true, false, false);
    expectVecNear(node.position(), glm::vec3(0.0f));

    // With a UiRect on both objects, the same reset through the rect clears the local position
    // instead, so the node ends at its parent's place and not at the world origin.
    parent.add<eng::UiRect>();
    auto& rect = node.add<eng::UiRect>();
    node.setLocalPosition({3.0f, 4.0f, 1.0f});
    Methods::Reset(&rect, true, false, false);
    expectVecNear(node.localPosition(), glm::vec3(0.0f));
    expectVecNear(node.position(), parent.position());
}

TEST_F(MethodsSpatial, ResetFlagsActEachByThemselves) {
    struct Row {
        bool pos, rot, sca;
    };
    // Each row sets a single flag, and the two parts whose flag is off must keep their values. The
    // transform is written again in every round because the round before has reset one part of it.
    for (Row r : {Row{true, false, false}, Row{false, true, false}, Row{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << r.pos << r.rot << r.sca);
        other.setPosition({1.0f, 2.0f, 3.0f});
        other.setLocalRotation(aboutZ(30.0f));
        other.setLocalScale({2.0f, 3.0f, 4.0f});
        Methods::Reset(&other, r.pos, r.rot, r.sca);
        expectVecNear(other.position(), r.pos ? glm::vec3(0.0f) : glm::vec3(1.0f, 2.0f, 3.0f));
        // The glm constructor takes w first, so this is the identity rotation.
        expectSameTurn(other.localRotation(), r.rot ? glm::quat(1, 0, 0, 0) : aboutZ(30.0f));
        expectVecNear(other.localScale(), r.sca ? glm::vec3(1.0f) : glm::vec3(2.0f, 3.0f, 4.0f));
    }
}

TEST_F(MethodsSpatial, CopyTakesTheWorldPositionButTheLocalRotationAndScale) {
    other.setPosition({-1.0f, 7.0f, 2.0f});
    other.setLocalRotation(aboutZ(45.0f));
    other.setLocalScale({3.0f, 1.0f, 1.0f});
    // The node hangs under a parent turned by 90 degrees and scaled by 2, while the source is a
    // root. The world position therefore matches the source, but the copied 45 degrees and the
    // scale are local and combine with the parent's.
    Methods::CopyFrom(&node, &other, true, true, true);
    expectVecNear(node.position(), other.position());
    expectSameTurn(node.localRotation(), aboutZ(45.0f));
    expectVecNear(node.localScale(), {3.0f, 1.0f, 1.0f});

    // CopyTo runs the other way: the source is left alone.
    node.setLocalPosition({1.0f, 1.0f, 0.0f});
    // Kept to show that the copy moved something: the target goes from (-1, 7, 2) to the node's
    // world position (8, 7, 0). Without this check, two positions that already agreed would pass
    // as well.
    glm::vec3 otherBefore = other.position();
    Methods::CopyTo(&node, &other, true, false, false);
    expectVecNear(other.position(), node.position());
    EXPECT_NE(other.position(), otherBefore);
    expectSameTurn(other.localRotation(), aboutZ(45.0f));
}

TEST_F(MethodsSpatial, RandomRotationWritesWholeDegreesOnTheFlaggedAxesOnly) {
    // Starts from a turn on all three axes, so that a write with no flag set would show up as a
    // change.
    node.setLocalEulerAngles({10.0f, 20.0f, 30.0f});
    glm::quat before = node.localRotation();
    Methods::SetRandomRotation(&node, false, false, false);
    expectSameTurn(node.localRotation(), before);

    std::set<int> seen;
    // With evenly spread draws, about 242 of the 360 values are expected to turn up in 400 rounds,
    // which leaves room above the limit of 200 checked at the end.
    for (int i = 0; i < 400; ++i) {
        // Cleared each round, so x and y show only what this one call wrote.
        other.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
        Methods::SetRandomRotation(&other, false, false, true);
        glm::vec3 e = other.localEulerAngles();
        EXPECT_NEAR(e.x, 0.0f, 1e-3f);
        EXPECT_NEAR(e.y, 0.0f, 1e-3f);
        float z = e.z;
        // The angle comes back from the stored rotation with a small error, so it is compared with
        // the nearest whole degree and not tested for equality.
        EXPECT_NEAR(z, std::round(z), 2e-3f);
        // An angle that reads back just under 360 rounds to 360; the remainder folds it onto 0 so
        // that one turn is not counted twice.
        int whole = static_cast<int>(std::round(z)) % 360;
        EXPECT_GE(whole, 0);
        seen.insert(whole);
    }
    // 400 draws of 360 values: far more than a handful of distinct angles.
    EXPECT_GT(seen.size(), 200u);
}

TEST_F(MethodsSpatial, FlipsNegateOneScaleAxis) {
    other.setLocalScale({2.0f, 3.0f, 4.0f});
    Methods::FlipHorizontally(&other);
    expectVecNear(other.localScale(), {-2.0f, 3.0f, 4.0f});
    // The second flip acts on the already flipped scale, so the negative x must survive while y
    // changes sign.
    Methods::FlipVertically(&other);
    expectVecNear(other.localScale(), {-2.0f, -3.0f, 4.0f});
}

TEST_F(MethodsSpatial, AbsentNodesAreMissingObjectErrors) {
    // The cast gives the null a type, as Reset is also called with a UiRect. The calls below cover
    // the acting object, the source of a copy, the target of a look and the terrain, which all
    // raise the same error when absent.
    EXPECT_THROW(Methods::Reset(static_cast<Object*>(nullptr), true, true, true),
                 eng::MissingObjectError);
    EXPECT_THROW(Methods::CopyFrom(&node, nullptr, true, true, true), eng::MissingObjectError);
    EXPECT_THROW(Methods::LookAt2D(&node, nullptr), eng::MissingObjectError);
    EXPECT_THROW(Methods::MoveTowards(nullptr, glm::vec3(0.0f), 1.0f), eng::MissingObjectError);
    EXPECT_THROW(Methods::Raycast2D(nullptr, {0, 0}, {1, 0, 0}, 1.0f), eng::MissingObjectError);
    EXPECT_THROW(Methods::GetTerrainTextureAt(nullptr, glm::vec3(0.0f)), eng::MissingObjectError);
}

// ---- Looking and moving --------------------------------------------------------------------

TEST_F(MethodsSpatial, SmoothLookAtAPointWithTheYFlagDoesNotTilt) {
    other.setPosition({0.0f, 0.0f, 0.0f});
    glm::vec3 above{0.0f, 5.0f, 5.0f};
    // The point lies 45 degrees above the horizon. With the middle flag set the height difference
    // is ignored and forward stays level along +z; the second call, with no flag, tilts up to the
    // point.
    Methods::SmoothLookAt(&other, above, false, true, false);
    expectVecNear(other.forward(), {0.0f, 0.0f, 1.0f});
    Methods::SmoothLookAt(&other, above, false, false, false);
    expectVecNear(other.forward(), glm::normalize(above));
}

TEST_F(MethodsSpatial, SmoothLookAtTurnsByTheFractionAndFallsBackAtZeroDistance) {
    other.setPosition({0.0f, 0.0f, 0.0f});
    Object& target = engine.createObject("Target");
    target.setPosition({5.0f, 0.0f, 0.0f});  // a quarter turn to the right of +z
    // Half of the quarter turn is 45 degrees, which puts forward midway between +z and +x.
    Methods::SmoothLookAt(&other, &target, 0.5f);
    expectVecNear(other.forward(), glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f)));
    Methods::SmoothLookAt(&other, target.position(), 7.0f);  // factor clamped to 1
    expectVecNear(other.forward(), {1.0f, 0.0f, 0.0f});

    // A target at the object's own position gives no direction to aim along. The object must keep
    // a valid facing, here the +x it already had.
    target.setPosition(other.position());
    Methods::SmoothLookAt(&other, &target, 0.5f);
    expectVecNear(other.forward(), {1.0f, 0.0f, 0.0f});
}

TEST_F(MethodsSpatial, LookAt2DPointsTheUpAxisAtTheTarget) {
    struct Row {
        glm::vec3 toward;
        float zDegrees;
    };
    // The expected turn is the angle of the offset in the xy plane minus 90 degrees, because the
    // up axis does the pointing: straight right is 0 - 90 = -90, and the diagonal is 45 - 90 =
    // -45. Straight down works out as -180, the same turn as the 180 listed.
    const Row rows[] =
        {
            {{1.0f, 0.0f, 0.0f}, -90.0f}, {{0.0f, 1.0f, 0.0f}, 0.0f},
            {{-1.0f, 0.0f, 0.0f}, 90.0f}, {{0.0f, -1.0f, 0.0f}, 180.0f},
            {{1.0f, 1.0f, 7.0f}, -45.0f},  // z of the offset plays no part
        };
    Object& target = engine.createObject("Target");
    other.setPosition({2.0f, 3.0f, 0.0f});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.zDegrees);
        // The looking object stands away from the origin, so using the target's position instead
        // of the offset between the two would give wrong angles.
        target.setPosition(other.position() + r.toward);
        Methods::LookAt2D(&other, &target);
        expectSameTurn(other.rotation(), aboutZ(r.zDegrees));
    }
}

TEST_F(MethodsSpatial, IsLookingAtGrowsWithOneMinusTheCosine) {
    other.setPosition({1.0f, 1.0f, 1.0f});
    other.setRotation(aboutZ(0.0f));  // forward +z
    struct Row {
        const char* name;
        glm::vec3 offset;
        float expected;
    };
    // The result is (1 - cosine) * 180 and not an angle: it runs from 0 straight ahead to 360
    // directly behind, and 45 degrees off gives about 52.7. A point at the object's own position
    // has no direction and counts like a right angle, 180.
    const Row rows[] = {
        {"ahead", {0.0f, 0.0f, 3.0f}, 0.0f},
        {"right angle", {2.0f, 0.0f, 0.0f}, 180.0f},
        {"own position", {0.0f, 0.0f, 0.0f}, 180.0f},
        {"behind", {0.0f, 0.0f, -4.0f}, 360.0f},
        {"45 degrees", {1.0f, 0.0f, 1.0f}, (1.0f - std::sqrt(0.5f)) * 180.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(Methods::IsLookingAt(&other, other.position() + r.offset), r.expected, 1e-3f);
    }
    Object& target = engine.createObject("Target");
    target.setPosition(other.position() + glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(Methods::IsLookingAt(&other, &target), 360.0f, 1e-3f);
}

TEST_F(MethodsSpatial, MoveTowardsStepsByFrameTimeAndStopsOnTheTarget) {
    // Running one frame of half a second first sets the frame time the moves below depend on.
    engine.runFrame(0.5);
    other.setPosition({0.0f, 0.0f, 0.0f});
    // The step is 2 * 0.5 = 1 unit along a path of length 5, which leads to (0.6, 0.8, 0). The
    // returned value is the distance still to go, 4.
    EXPECT_NEAR(Methods::MoveTowards(&other, glm::vec3(3.0f, 4.0f, 0.0f), 2.0f), 4.0f, 1e-5f);
    expectVecNear(other.position(), {0.6f, 0.8f, 0.0f});

    Object& target = engine.createObject("Target");
    target.setPosition({1.0f, 1.0f, 0.0f});
    // A step of 50 units would overshoot by far, so the object is put on the target itself. The
    // comparison is exact because a return of 0 means arrival.
    EXPECT_EQ(Methods::MoveTowards(&other, &target, 100.0f), 0.0f);
    EXPECT_EQ(other.position(), target.position());
}

// ---- Ray queries ---------------------------------------------------------------------------

TEST_F(MethodsSpatial, Raycast2DQueriesInThePlaneAndDrawsWithTheWholeDirection) {
    // The wall is 1 wide and centred on x = 5, so its near face is at 4.5: a reach of 6 gets there
    // and a reach of 4 does not. The hidden box at x = 2 is closer and would be hit first if its
    // layer were not left out of the query.
    Object& wall = engine.createObject("Wall");
    wall.setPosition({5.0f, 0.0f, 0.0f});
    auto& shape = wall.add<eng::BoxShape2D>();
    shape.setSize({1.0f, 10.0f});
    Object& hidden = engine.createObject("Hidden");
    hidden.setPosition({2.0f, 0.0f, 0.0f});
    hidden.setLayer(engine.project().layerIndex("Ignore Raycast"));
    hidden.add<eng::BoxShape2D>().setSize({1.0f, 10.0f});

    // A large z in the direction changes neither the query's direction nor its reach.
    eng::Collider2D* hit =
        Methods::Raycast2D(&other, {0.0f, 0.0f}, {1.0f, 0.0f, 50.0f}, 6.0f, eng::Color{1, 0, 0, 1});
    EXPECT_EQ(hit, &shape);
    EXPECT_EQ(Methods::Raycast2D(&other, {0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 4.0f), nullptr);
    EXPECT_EQ(Methods::Raycast2D(&other, {0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 20.0f), nullptr);

    // Only the call with a colour draws, hit or not.
    const auto& lines = MethodsDebugLines::of(engine).lines();
    ASSERT_EQ(lines.size(), 1u);
    expectVecNear(lines[0].from, {0.0f, 0.0f, 0.0f});
    // The drawn end uses all three components times the distance: (1, 0, 50) * 6 = (6, 0, 300),
    // although the query itself stayed in the plane.
    expectVecNear(lines[0].to, {6.0f, 0.0f, 300.0f});
    EXPECT_EQ(lines[0].color, (eng::Color{1, 0, 0, 1}));
    // This ray points away from both boxes, which shows that a miss is drawn too.
    Methods::Raycast2D(&other, {0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, 2.0f, eng::Color{0, 1, 0, 1});
    EXPECT_EQ(MethodsDebugLines::of(engine).lines().size(), 2u);
    // Lines last for their frame.
    engine.runFrame();
    EXPECT_TRUE(MethodsDebugLines::of(engine).lines().empty());
}

TEST_F(MethodsSpatial, Raycast3DDrawsTheHitInTheColourAndTheRestInverted) {
    Object& box = engine.createObject("Box");
    box.setPosition({0.0f, 0.0f, 5.0f});
    box.add<eng::Collider3D>();
    eng::World3D& world = eng::World3D::install(engine);
    const eng::Color red{1, 0, 0, 1};

    // The box centre is at z = 5 and the hit is expected on its near side at 4.5. The direction
    // has length 2, which matters only for the end of the second line: 2 * 5 = 10.
    eng::RayHit3D hit = Methods::Raycast3D({0, 0, 0}, {0, 0, 2}, 5.0f, red, engine);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object(), &box);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    ASSERT_EQ(world.debugLines().size(), 2u);
    expectVecNear(world.debugLines()[0].to, hit.point);
    EXPECT_EQ(world.debugLines()[0].color, red);
    // The second line runs on to from + direction * distance, the direction not normalised.
    expectVecNear(world.debugLines()[1].to, {0.0f, 0.0f, 10.0f});
    EXPECT_EQ(world.debugLines()[1].color, Methods::Invert(red));

    eng::RayHit3D miss = Methods::Raycast3D({0, 0, 0}, {0, 0, -1}, 5.0f, red, engine);
    // A miss adds a single line over the whole reach in the given colour. It is the third in the
    // list because no frame has run since the first call.
    EXPECT_FALSE(miss);
    ASSERT_EQ(world.debugLines().size(), 3u);
    expectVecNear(world.debugLines()[2].to, {0.0f, 0.0f, -5.0f});
    // The reach ends at 4, short of the box's face at 4.5. This form takes no colour.
    EXPECT_FALSE(Methods::Raycast3D({0, 0, 0}, {0, 0, 1}, 4.0f, engine));
}

// ---- Terrain -------------------------------------------------------------------------------

TEST_F(MethodsSpatial, TerrainTextureIsTheLowestLayerPresentNotTheHeaviest) {
    Object& ground = engine.createObject("Ground");
    // The terrain starts at this corner, so the world points below have to be taken relative to it
    // before they are turned into cells.
    ground.setPosition({100.0f, 0.0f, 200.0f});
    auto& t = ground.add<eng::TerrainSurface>();
    t.size = {40.0f, 20.0f};
    t.mapWidth = 4;  // cells 10 x 10 units
    t.mapHeight = 2;
    // Room for three layers in each of the 4 x 2 cells; it has to exist before single weights are
    // set.
    t.weights.assign(4 * 2 * 3, 0.0f);
    // The arguments are the cell along z, the cell along x, the layer and the weight. The last
    // call thus fills the cell around x = 135, z = 215 with layer 2 alone.
    t.setWeight(0, 0, 0, 0.1f);
    t.setWeight(0, 0, 2, 0.9f);
    t.setWeight(1, 3, 2, 1.0f);

    struct Row {
        const char* name;
        glm::vec3 at;
        int expected;
    };
    // Weights are not compared: in the first cell layer 0 wins with 0.1 against 0.9 for layer 2. A
    // cell without any weight also gives 0, so the result alone does not tell an empty cell from
    // layer 0. The last point is at -0.05 cells, which truncates to 0.
    const Row rows[] = {
        {"layers 0 and 2", {105.0f, 9.0f, 205.0f}, 0},
        {"only layer 2", {135.0f, 0.0f, 215.0f}, 2},
        {"no weight", {115.0f, 0.0f, 205.0f}, 0},
        // Truncation toward zero keeps a point just before the corner in cell 0.
        {"just before the corner", {99.5f, 0.0f, 205.0f}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Methods::GetTerrainTextureAt(&t, r.at), r.expected);
    }
    // These points fall outside the map: x = 141 is cell 4 of 0..3, and x = 80 is cell -2. The z
    // of 1e30 is too large for an int and must end in the same error.
    EXPECT_THROW(Methods::GetTerrainTextureAt(&t, {141.0f, 0.0f, 205.0f}), eng::IndexError);
    EXPECT_THROW(Methods::GetTerrainTextureAt(&t, {105.0f, 0.0f, 1e30f}), eng::IndexError);
    EXPECT_THROW(Methods::GetTerrainTextureAt(&t, {80.0f, 0.0f, 205.0f}), eng::IndexError);

    t.weights.clear();  // no layers: 0 wherever the point is
    EXPECT_EQ(Methods::GetTerrainTextureAt(&t, {-1e6f, 0.0f, 0.0f}), 0);
}

}  // namespace
