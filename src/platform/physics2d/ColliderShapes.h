#pragma once
// Box2D shapes of a collider in its host body's frame: pure functions of the collider's
// parameters and its placement, so that every shape can be checked without a world.
#include <box2d/box2d.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/physics2d/Collider2D.h"

namespace eng::physics2d {

// Smallest half thickness of a box and smallest radius: Box2D misbehaves on thinner shapes.
constexpr float kMinHalfExtent = b2_linearSlop;

/// Linear map and offset from a collider's local space into its host body's frame.
struct Affine2 {
    glm::vec2 c0, c1, t;
    glm::vec2 apply(glm::vec2 p) const { return c0 * p.x + c1 * p.y + t; }
};

struct ShapeSet {
    // At most a capsule's three parts, or one edge per chain segment.
    std::vector<b2PolygonShape> polygons;
    std::vector<b2CircleShape> circles;
    std::vector<b2EdgeShape> edges;
    std::size_t count() const { return polygons.size() + circles.size() + edges.size(); }
};

/// Convex hull (monotone chain) of the points, with points closer than Box2D's weld distance
/// merged; empty when Box2D would reject it (fewer than 3 corners, too many, or too small an area).
std::vector<glm::vec2> convexHull(std::vector<glm::vec2> pts);

/// Appends the shapes of `col` placed by `a`; false (with the reason in `why`) when it has none.
bool buildShapes(const Collider2D& col, const Affine2& a, ShapeSet& out, std::string& why);

}  // namespace eng::physics2d
