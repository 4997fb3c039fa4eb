/*
 * Feeds colliders that belong to no engine or scene straight into buildShapes, together with a
 * hand-made placement, and inspects the Box2D shapes that come out. The build helper gathers the
 * success flag, the shapes and the reason for a refusal in one value, so a test can check them
 * together. Good input is checked by its dimensions and number of shapes, bad input by the reason
 * text and by an empty result. The convex hull function is tested directly at the end.
 */
#include "platform/physics2d/ColliderShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace eng;
using namespace eng::physics2d;

namespace {

// Makes a placement from two axes and an origin: ay is ax turned a quarter counter-clockwise, and
// each is then stretched by its own scale. At angle 0, scale (3, 0.5) gives the axes (3, 0) and
// (0, 0.5).
Affine2 scaled(glm::vec2 scale, glm::vec2 at = {0, 0}, float angle = 0.0f) {
    glm::vec2 ax(std::cos(angle), std::sin(angle)), ay(-ax.y, ax.x);
    return {ax * scale.x, ay * scale.y, at};
}

// Half extents of a built polygon along its own axes (the box's corners relative to its middle).
glm::vec2 halfExtents(const b2PolygonShape& p) {
    // The bounds start inside out, so the first vertex replaces both. The result equals the box's
    // half sides only while the box is not turned.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < p.m_count; ++i) {
        lo = glm::min(lo, glm::vec2(p.m_vertices[i].x, p.m_vertices[i].y));
        hi = glm::max(hi, glm::vec2(p.m_vertices[i].x, p.m_vertices[i].y));
    }
    return (hi - lo) * 0.5f;
}

struct Built {
    bool ok = false;
    ShapeSet shapes;
    std::string why;
};

Built build(const Collider2D& c, const Affine2& a) {
    Built b;
    b.ok = buildShapes(c, a, b.shapes, b.why);
    return b;
}

}  // namespace

TEST(ColliderShapes, BoxFollowsScaleOffsetAndClampsToTheThinnestShapeBox2DTakes) {
    BoxShape2D box;
    box.setSize({2, -4});  // a negative size mirrors, it does not vanish
    box.setOffset({1, 0});
    Built b = build(box, scaled({3, 0.5f}, {10, 0}));
    ASSERT_TRUE(b.ok) << b.why;
    ASSERT_EQ(b.shapes.polygons.size(), 1u);
    // Width 2 times scale 3 is 6, half of which is 3; height 4 times 0.5 is 2, half of which is 1.
    // The offset is scaled as well, so the middle lies at 10 + 1 * 3 = 13.
    EXPECT_NEAR(halfExtents(b.shapes.polygons[0]).x, 3.0f, 1e-5f);
    EXPECT_NEAR(halfExtents(b.shapes.polygons[0]).y, 1.0f, 1e-5f);
    EXPECT_NEAR(b.shapes.polygons[0].m_centroid.x, 13.0f, 1e-5f);

    box.setSize({1, 0});
    b = build(box, scaled({1, 1}));
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(halfExtents(b.shapes.polygons[0]).y, kMinHalfExtent, 1e-6f);
}

TEST(ColliderShapes, CircleTakesTheLargerScale) {
    CircleShape2D circle;
    circle.setRadius(0.5f);
    Built b = build(circle, scaled({1, 4}));
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.shapes.circles.size(), 1u);
    // The scales 1 and 4 differ, but a circle must stay round, so the larger one applies: 0.5 * 4
    // = 2.
    EXPECT_FLOAT_EQ(b.shapes.circles[0].m_radius, 2.0f);
}

TEST(ColliderShapes, CapsuleIsABoxBetweenTwoCirclesOrOneCircleWhenShort) {
    struct Case {
        glm::vec2 size;
        CapsuleDirection2D dir;
        std::size_t polygons, circles;
        float radius;
    };
    const Case cases[] = {
        {{1, 3}, CapsuleDirection2D::Vertical, 1, 2, 0.5f},
        {{3, 1}, CapsuleDirection2D::Horizontal, 1, 2, 0.5f},
        {{1, 1}, CapsuleDirection2D::Vertical, 0, 1, 0.5f},
        // Laid across its direction, a capsule no longer than wide is one circle as wide.
        {{3, 1}, CapsuleDirection2D::Vertical, 0, 1, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size.x << "x" << c.size.y);
        CapsuleShape2D cap;
        cap.setSize(c.size);
        cap.setDirection(c.dir);
        Built b = build(cap, scaled({1, 1}));
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.shapes.polygons.size(), c.polygons);
        ASSERT_EQ(b.shapes.circles.size(), c.circles);
        EXPECT_FLOAT_EQ(b.shapes.circles[0].m_radius, c.radius);
        if (c.circles == 2) {
            // The end circles sit where the box ends, one to each side of the middle.
            b2Vec2 d = b.shapes.circles[0].m_p - b.shapes.circles[1].m_p;
            // The end circles lie one width, here 1, closer together than the capsule is long: 3 -
            // 1 = 2.
            EXPECT_NEAR(d.Length(), std::max(c.size.x, c.size.y) - 1.0f, 1e-5f);
        }
    }
}

TEST(ColliderShapes, PolygonsAndEdgesBox2DWouldRejectHaveNoShapeAndAReason) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Collider2D>()> make;
        Affine2 placement;
        const char* why;  // empty: builds
    };
    auto polygon = [](std::vector<glm::vec2> pts) {
        // The points are captured by value because the maker runs in the loop below, long after
        // the argument is gone.
        return [pts] {
            auto p = std::make_unique<PolygonShape2D>();
            p->setPoints(pts);
            return std::unique_ptr<Collider2D>(std::move(p));
        };
    };
    auto edge = [](std::vector<glm::vec2> pts, bool loop) {
        return [pts, loop] {
            auto e = std::make_unique<EdgeShape2D>();
            e->setPoints(pts);
            e->setLoop(loop);
            return std::unique_ptr<Collider2D>(std::move(e));
        };
    };
    const float nan = std::nanf("");
    std::vector<glm::vec2> nine;
    // Steps of 0.698 radians, about 40 degrees, go once round the circle, so the nine points are
    // all hull corners, one more than the limit.
    for (int i = 0; i < 9; ++i)
        nine.push_back({std::cos(i * 0.698f), std::sin(i * 0.698f)});
    // The reasons fall into groups. Points that lie on a line, weld together or are flattened
    // leave too few corners; 10 * 3e38 overflows a float to infinity; and 2e5 or 1e6 exceeds the
    // size limit while still finite.
    const Case cases[] = {
        {"triangle", polygon({{0, 0}, {1, 0}, {0, 1}}), scaled({1, 1}), ""},
        {"collinear", polygon({{0, 0}, {1, 0}, {2, 0}}), scaled({1, 1}), "3 to 8"},
        {"welded corners", polygon({{0, 0}, {1e-4f, 0}, {0, 1e-4f}}), scaled({1, 1}), "3 to 8"},
        {"nine corners", polygon(nine), scaled({1, 1}), "3 to 8"},
        {"flattened by scale", polygon({{0, 0}, {1, 0}, {0, 1}}), scaled({1, 0}), "3 to 8"},
        {"polygon overflowing its placement", polygon({{0, 0}, {10, 0}, {0, 10}}),
         scaled({3e38f, 3e38f}), "finite"},
        {"polygon far from its body", polygon({{0, 0}, {1, 0}, {0, 1}}), scaled({1, 1}, {2e5f, 0}),
         "larger than"},
        {"edge stretched past the limit", edge({{0, 0}, {1, 0}}, false), scaled({1e6f, 1}),
         "larger than"},
        {"edge", edge({{0, 0}, {1, 0}}, false), scaled({1, 1}), ""},
        {"edge of one point twice", edge({{0, 0}, {0, 0}}, false), scaled({1, 1}), "two distinct"},
        {"placement NaN", edge({{0, 0}, {1, 0}}, false), scaled({1, 1}, {nan, 0}), "finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto col = c.make();
        Built b = build(*col, c.placement);
        EXPECT_EQ(b.ok, std::string(c.why).empty());
        // Searching for an empty string succeeds at once, so for cases that build, this line
        // checks nothing and the flag above decides.
        EXPECT_NE(b.why.find(c.why), std::string::npos) << b.why;
        if (!b.ok) {
            // A refused collider must not leave some of its shapes behind.
            EXPECT_EQ(b.shapes.count(), 0u);
        }
    }
}

TEST(ColliderShapes, EdgeLoopClosesAndRepeatedPointsAreDropped) {
    EdgeShape2D e;
    e.setPoints({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
    Built open = build(e, scaled({1, 1}));
    ASSERT_TRUE(open.ok);
    // Dropping the repeated (1, 0) leaves four points, which make three edges when open and four
    // when closed.
    EXPECT_EQ(open.shapes.edges.size(), 3u);
    e.setLoop(true);
    Built loop = build(e, scaled({1, 1}));
    ASSERT_TRUE(loop.ok);
    ASSERT_EQ(loop.shapes.edges.size(), 4u);
    EXPECT_EQ(loop.shapes.edges.back().m_vertex2, b2Vec2(0, 0));
}

TEST(ColliderShapes, HullLeavesOutInnerPointsInCounterClockwiseOrder) {
    auto hull = convexHull({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}, {1, 1}});
    ASSERT_EQ(hull.size(), 4u);
    float area = 0.0f;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        glm::vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        // The sum is twice the signed area and is positive only for counter-clockwise order, so
        // the check against 4 covers both the order and the 2 by 2 outline.
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_FLOAT_EQ(area * 0.5f, 4.0f);
}
