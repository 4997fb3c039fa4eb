/*
 * Builds small scenes in a fresh engine and checks where colliders really are, by casting rays at
 * them or by letting bodies fall and reading where they come to rest. The cases cover which body a
 * collider belongs to, enabling and disabling, scale and offset, the exact outline of each shape
 * kind, unusable or very thin shapes, and destruction. Expected heights follow from the sizes
 * given in each scene, so changing a size or position means working out the numbers again. Several
 * rays are cast with no step since the last change, so those queries have to see the change at
 * once.
 */
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

using namespace eng;
using namespace physics_test;

namespace {
// The box is one unit high and centred half a unit below topY, which puts its upper face exactly
// at topY. With the default it spans y from -1 to 0 and x from -10 to 10.
Object& staticGround(Engine& e, float topY = 0.0f) {
    return boxAt(e, "Ground", {0, topY - 0.5f}, {20, 1});
}

// Reports a miss as -1000, which lies below anything the ray can reach (50 - 100 = -50). A miss
// therefore fails the EXPECT_NEAR checks but satisfies EXPECT_LT, so an upper bound alone does not
// prove that something was hit.
float rayDownHitY(Engine& e, float x, float fromY = 50.0f) {
    auto hit = Physics2D::install(e).raycast({x, fromY}, {0, -1}, 100.0f);
    return hit ? hit->point.y : -1000.0f;
}
}  // namespace

TEST(Collider2D, ChildColliderMovesWithAncestorBody) {
    Engine e(quietConfig());
    staticGround(e);
    Object& root = e.createObject("Root");
    root.setPosition({0, 5, 0});
    Body2D& body = root.add<Body2D>();
    // Without turning, the leaf keeps its offset of 2 to the right of the root, so the rays at x =
    // 2 and x = 0 still aim at the right places after the fall.
    body.setFreezeRotation(true);
    Object& mid = e.createObject("Mid", &root);
    mid.setLocalPosition({2, 0, 0});
    Object& leaf = boxAt(e, "Leaf", {0, 0}, {1, 1}, &mid);
    leaf.setLocalPosition({0, 0, 0});
    EXPECT_EQ(leaf.get<BoxShape2D>()->attachedBody(), &body);
    // The leaf's middle is at y = 5 and its half height is 0.5, giving 5.5 before any step has
    // run.
    EXPECT_NEAR(rayDownHitY(e, 2.0f), 5.5f, 1e-3f);
    step(e, 180);
    // The body rests on the ground through its grandchild's collider, and the collider is where
    // the child object is.
    EXPECT_NEAR(pos2(root).y, 0.5f, 0.05f);
    EXPECT_NEAR(pos2(leaf).y, 0.5f, 0.05f);
    EXPECT_NEAR(rayDownHitY(e, 2.0f), 1.0f, 0.05f);
    EXPECT_LT(rayDownHitY(e, 0.0f), 0.01f);  // nothing at the root's own place
}

TEST(Collider2D, CollidersBeforeTheBodyJoinItWhenAdded) {
    // A stroke: segment colliders on children (disabled while drawing, or not), then a body at
    // release. The colliders that were static until then must move with the body.
    for (bool disabledWhileDrawing : {true, false}) {
        SCOPED_TRACE(disabledWhileDrawing ? "disabled while drawing" : "enabled all along");
        Engine e(quietConfig());
        staticGround(e);
        Object& line = e.createObject("Line");
        line.setPosition({0, 3, 0});
        std::vector<BoxShape2D*> segments;
        for (int i = 0; i < 4; ++i) {
            Object& seg = boxAt(e, "Collider", {0, 0}, {1.0f, 0.1f}, &line);
            // The middles lie at -1.5, -0.5, 0.5 and 1.5, so four segments of length 1 join into
            // one stroke from -2 to 2.
            seg.setLocalPosition({float(i) - 1.5f, 0, 0});
            segments.push_back(seg.get<BoxShape2D>());
            segments.back()->setEnabled(!disabledWhileDrawing);
        }
        // An enabled collider on the stroke object itself, static until the body comes.
        line.add<CircleShape2D>().setRadius(0.2f);
        step(e, 10);
        // There is no body yet, so the steps must leave the stroke where it was placed.
        EXPECT_FLOAT_EQ(pos2(line).y, 3.0f);
        Body2D& body = line.add<Body2D>();
        // The mass is set by hand, and enabling the segments afterwards must not replace it with
        // one worked out from the shapes; the last check of the loop looks for that.
        body.setAutoMass(false);
        body.setMass(300.0f);
        body.setContinuous(true);
        for (auto* s : segments)
            s->setEnabled(true);
        for (auto* s : segments)
            EXPECT_EQ(s->attachedBody(), &body);
        step(e, 180);
        // It fell and lies on the ground on its segments; nothing stayed behind at y = 3.
        EXPECT_NEAR(pos2(line).y, 0.2f, 0.03f);
        EXPECT_LT(rayDownHitY(e, 0.0f), 0.5f);
        // The circle of radius 0.2 holds the middle of the stroke at 0.2, and a level segment adds
        // its half thickness of 0.05. The ray at 1.9 meets the last segment, which ends at 2.
        EXPECT_NEAR(rayDownHitY(e, 1.9f), 0.25f, 0.03f);
        EXPECT_FLOAT_EQ(body.mass(), 300.0f);
    }
}

TEST(Collider2D, DisabledColliderTakesNoPartUntilEnabled) {
    Engine e(quietConfig());
    Object& ground = staticGround(e);
    auto* shape = ground.get<BoxShape2D>();
    shape->setEnabled(false);
    // The ray reaches down to y = -5 and would meet the ground at 0 if the disabled collider still
    // counted.
    EXPECT_FALSE(Physics2D::install(e).raycast({0, 5}, {0, -1}, 10.0f));
    Object& ball = ballAt(e, "Ball", {0, 2}, 0.25f);
    step(e, 60);
    EXPECT_LT(pos2(ball).y, -1.0f);
    shape->setEnabled(true);
    ball.setPosition({0, 2, 0});
    // Place and speed are both reset, so the second fall starts from rest like the first.
    ball.get<Body2D>()->setVelocity({0, 0});
    step(e, 120);
    EXPECT_NEAR(pos2(ball).y, 0.25f, 0.03f);
}

TEST(Collider2D, ScaleChangeRebuildsTheShape) {
    Engine e(quietConfig());
    Object& box = boxAt(e, "Box", {0, 0}, {1, 1});
    auto& phys = Physics2D::install(e);
    EXPECT_NEAR(phys.raycast({3, 0}, {-1, 0}, 10)->point.x, 0.5f, 1e-4f);
    box.setLocalScale({2, 1, 1});
    // No step runs between the scale change and this ray, so the query has to see the new half
    // width of 1 by itself.
    EXPECT_NEAR(phys.raycast({3, 0}, {-1, 0}, 10)->point.x, 1.0f, 1e-4f);
    // A scaled parent counts too, and so does an offset.
    Object& parent = e.createObject("Parent");
    parent.setPosition({0, 10, 0});
    Object& child = e.createObject("Child", &parent);
    child.add<CircleShape2D>().setOffset({1, 0});
    parent.setLocalScale({3, 3, 1});
    // The parent's scale of 3 moves the offset from 1 to 3 and enlarges the radius from 0.5 to
    // 1.5, so the right side is at 4.5.
    EXPECT_NEAR(phys.raycast({10, 10}, {-1, 0}, 20)->point.x, 4.5f, 1e-3f);
    // On a body's own object as well.
    Object& ball = ballAt(e, "Ball", {0, 20}, 0.5f);
    // Without gravity the ball stays at y = 20, in the path of the ray, while the steps run.
    ball.get<Body2D>()->setGravityScale(0.0f);
    step(e, 1);
    ball.setLocalScale({2, 2, 1});
    step(e, 1);
    EXPECT_NEAR(phys.raycast({3, 20}, {-1, 0}, 10)->point.x, 1.0f, 1e-3f);
}

TEST(Collider2D, MovingAStaticColliderMovesIt) {
    Engine e(quietConfig());
    Object& box = boxAt(e, "Box", {0, 0}, {1, 1});
    box.setPosition({5, 0, 0});
    auto hit = Physics2D::install(e).raycast({10, 0}, {-1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 5.5f, 1e-4f);
}

TEST(Collider2D, CapsuleHasRoundEnds) {
    Engine e(quietConfig());
    Object& v = e.createObject("Vertical");
    auto& cap = v.add<CapsuleShape2D>();
    cap.setSize({1, 3});
    // Near the side of the top end a box would be hit at 1.5; the round end is lower.
    EXPECT_NEAR(rayDownHitY(e, 0.4f), 1.0f + std::sqrt(0.25f - 0.16f), 1e-3f);
    EXPECT_NEAR(rayDownHitY(e, 0.0f), 1.5f, 1e-3f);
    cap.setDirection(CapsuleDirection2D::Horizontal);
    cap.setSize({3, 1});
    EXPECT_NEAR(rayDownHitY(e, 0.0f), 0.5f, 1e-3f);
    // Lying down, the right end circle is centred at x = 1, so x = 1.4 is again 0.4 from its
    // middle and the height is 0.3.
    EXPECT_NEAR(rayDownHitY(e, 1.4f), std::sqrt(0.25f - 0.16f), 1e-3f);
    // A capsule no longer than wide is a circle.
    cap.setSize({1, 1});
    EXPECT_NEAR(rayDownHitY(e, 0.4f), std::sqrt(0.25f - 0.16f), 1e-3f);
}

TEST(Collider2D, PolygonAndEdgeChainCollide) {
    Engine e(quietConfig());
    Object& tri = e.createObject("Tri");
    tri.add<PolygonShape2D>().setPoints({{-1, 0}, {1, 0}, {0, 1}});
    EXPECT_NEAR(rayDownHitY(e, 0.0f), 1.0f, 1e-3f);
    Object& floor = e.createObject("Floor");
    floor.setPosition({20, 0, 0});
    // In the world this is a V with its lowest point at (20, 0). The ball starts over the right
    // slope, where the surface is 0.2 high, and may still be rolling at the end, so the checks
    // below are loose bounds.
    floor.add<EdgeShape2D>().setPoints({{-5, 1}, {0, 0}, {5, 1}});
    Object& ball = ballAt(e, "Ball", {21, 3}, 0.25f);
    step(e, 240);
    EXPECT_GT(pos2(ball).y, 0.2f);  // rests in the V, on top of the edges
    EXPECT_LT(pos2(ball).y, 1.0f);
}

// The name also becomes the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores.
struct BadShapeCase {
    const char* name;
    std::vector<glm::vec2> points;
};

class Collider2DBadPolygon : public ::testing::TestWithParam<BadShapeCase> {};

TEST_P(Collider2DBadPolygon, TakesNoPartWithAnErrorAndNoCrash) {
    Engine e(quietConfig());
    Object& o = e.createObject("Bad");
    o.add<Body2D>();
    o.add<PolygonShape2D>().setPoints(GetParam().points);
    step(e, 5);
    // The ray covers y from 5 to -15 at x = 0, so a shape made from any of these point lists would
    // lie in its path.
    EXPECT_FALSE(Physics2D::install(e).raycast({0, 5}, {0, -1}, 20.0f));
    EXPECT_TRUE(e.log().contains("takes no part"));
}

// The first three lists enclose no area, and the last has ten convex corners where Box2D takes at
// most eight.
INSTANTIATE_TEST_SUITE_P(Cases, Collider2DBadPolygon,
                         ::testing::Values(BadShapeCase{"Collinear", {{0, 0}, {1, 0}, {2, 0}}},
                                           BadShapeCase{"TooFew", {{0, 0}, {1, 1}}},
                                           BadShapeCase{"AllOnePoint",
                                                        {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
                                           BadShapeCase{"TooManyCorners",
                                                        {{1, 0},
                                                         {0.8f, 0.6f},
                                                         {0.3f, 0.95f},
                                                         {-0.3f, 0.95f},
                                                         {-0.8f, 0.6f},
                                                         {-1, 0},
                                                         {-0.8f, -0.6f},
                                                         {-0.3f, -0.95f},
                                                         {0.3f, -0.95f},
                                                         {0.8f, -0.6f}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Collider2D, DegenerateBoxesGetAMinimumThickness) {
    Engine e(quietConfig());
    // A stroke segment between two points a hair apart, and an object scaled to nothing.
    boxAt(e, "Hair", {0, 0}, {1e-7f, 0.1f});
    Object& flat = boxAt(e, "Flat", {5, 0}, {1, 1});
    flat.setLocalScale({0, 0, 1});
    Object& ball = ballAt(e, "Ball", {5, 1}, 0.1f);
    step(e, 30);
    // Only finiteness is checked: dividing by a vanished size or area could give NaN, which a
    // contact would pass on to the ball.
    EXPECT_TRUE(std::isfinite(pos2(ball).y));
}

TEST(Collider2D, DestroyedCollidersLeaveTheWorld) {
    Engine e(quietConfig());
    Object& a = boxAt(e, "A", {0, 0}, {1, 1});
    Object& b = ballAt(e, "B", {5, 0}, 0.5f);
    Ref<Collider2D> ca(a.get<BoxShape2D>());
    Ref<Body2D> bb(b.get<Body2D>());
    auto& phys = Physics2D::install(e);
    EXPECT_EQ(phys.stats().colliderCount, 2);
    e.destroyNow(a);
    e.destroy(b);
    // destroyNow and destroy are both covered, and the frame lets the second one take effect
    // before the references and counts are read.
    e.runFrame();
    EXPECT_FALSE(ca);
    EXPECT_FALSE(bb);
    EXPECT_FALSE(phys.raycast({-10, 0}, {1, 0}, 20.0f));
    EXPECT_EQ(phys.stats().colliderCount, 0);
    EXPECT_EQ(phys.stats().bodyCount, 0);
}

TEST(Collider2D, DestroyingTheBodyLeavesCollidersStatic) {
    Engine e(quietConfig());
    Object& root = e.createObject("Root");
    root.add<Body2D>().setGravityScale(0.0f);
    boxAt(e, "Child", {0, 0}, {1, 1}, &root);
    // Only the component goes; its object and the child's collider remain, and the collider must
    // let go of the body pointer.
    e.destroyNow(*root.get<Body2D>());
    auto hit = Physics2D::install(e).raycast({0, 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Child");
    EXPECT_EQ(hit->collider->attachedBody(), nullptr);
}
