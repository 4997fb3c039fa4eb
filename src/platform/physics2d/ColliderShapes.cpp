/*
 * Turns one collider into Box2D shapes laid out in its host body's frame. buildShapes reads scale
 * and angle from the columns of the affine map, refuses placements that are not finite or too far
 * out, then converts by kind: a capsule becomes a box with two round ends, a polygon goes through
 * convexHull, and an edge chain becomes one segment per pair of neighbouring points. Results are
 * appended to the caller's ShapeSet. A refused collider appends nothing, because the checks of
 * each kind come before its first append.
 */
#include "platform/physics2d/ColliderShapes.h"

#include <algorithm>
#include <cmath>

#include "platform/physics2d/Box2DMath.h"
#include "platform/physics2d/Physics2DLimits.h"

namespace eng::physics2d {

namespace {

// Within reach of the body's origin: farther, or larger, and Box2D's mass and inertia sums
// overflow or lose the shape in rounding.
bool inReach(glm::vec2 p) {
    // A NaN fails both comparisons and so counts as out of reach. Callers pass sizes as well as
    // positions.
    return std::abs(p.x) <= kMaxWorldExtent && std::abs(p.y) <= kMaxWorldExtent;
}

constexpr const char* kTooLarge = "it is larger than, or as far from its body as, 100000 units";

void addCircle(ShapeSet& s, glm::vec2 c, float r) {
    b2CircleShape cs;
    cs.m_p = toB2(c);
    // A zero radius still gives a small circle instead of a refusal.
    cs.m_radius = std::max(r, kMinHalfExtent);
    s.circles.push_back(cs);
}

void addBox(ShapeSet& s, glm::vec2 c, float hx, float hy, float angle) {
    b2PolygonShape ps;
    // SetAsBox takes half extents. Each is raised on its own, so a 2 x 0 box gets halves of 1 and
    // kMinHalfExtent.
    ps.SetAsBox(std::max(hx, kMinHalfExtent), std::max(hy, kMinHalfExtent), toB2(c), angle);
    s.polygons.push_back(ps);
}

}  // namespace

// Builds the lower chain left to right and the upper chain back, giving corners in
// counter-clockwise order. For (0,0), (1,0), (2,0), (2,2), (0,2) the result is (0,0), (2,0),
// (2,2), (0,2): the middle point of the bottom side is dropped as collinear.
std::vector<glm::vec2> convexHull(std::vector<glm::vec2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<glm::vec2> uniq;
    // Each point is compared with the kept ones only, so of a close group the first in sorted
    // order survives.
    for (auto p : pts) {
        bool near = false;
        for (auto q : uniq)
            if (glm::dot(p - q, p - q) < b2_linearSlop * b2_linearSlop) near = true;
        if (!near) uniq.push_back(p);
    }
    if (uniq.size() < 3) return {};
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> h(2 * uniq.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < uniq.size(); ++i) {
        // Zero or less means a right turn or a straight line, so the middle point is no corner.
        while (k >= 2 && cross(h[k - 2], h[k - 1], uniq[i]) <= 0)
            --k;
        h[k++] = uniq[i];
    }
    // Starting t at k + 1 keeps this pass from popping the finished lower chain.
    for (std::size_t i = uniq.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], uniq[i - 1]) <= 0)
            --k;
        h[k++] = uniq[i - 1];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped.
    h.resize(k - 1);
    if (h.size() < 3 || h.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return {};
    // A fan of triangles from h[0] sums to twice the area: a 2 x 2 square gives 4 + 4 = 8, halved
    // to 4 in the test.
    float area = 0.0f;
    for (std::size_t i = 0; i < h.size(); ++i)
        area += cross(h[0], h[i], h[(i + 1) % h.size()]);
    if (area * 0.5f < b2_linearSlop * b2_linearSlop * 4.0f) return {};
    for (std::size_t i = 0; i < h.size(); ++i) {
        // One side shorter than twice b2_linearSlop refuses the whole hull.
        glm::vec2 d = h[(i + 1) % h.size()] - h[i];
        if (glm::dot(d, d) < b2_linearSlop * b2_linearSlop * 4.0f) return {};
    }
    return h;
}

bool buildShapes(const Collider2D& col, const Affine2& a, ShapeSet& out, std::string& why) {
    // Box, circle and capsule use only these lengths and the angle of c0, while polygon and edge
    // points go through the full map.
    float sx = glm::length(a.c0), sy = glm::length(a.c1);
    // A column of no length has no direction, so the angle falls back to zero.
    float angle = sx > 1e-9f ? std::atan2(a.c0.y, a.c0.x) : 0.0f;
    glm::vec2 center = a.apply(col.offset());
    if (!finite(center) || !std::isfinite(sx) || !std::isfinite(sy)) {
        why = "its placement is not a finite number";
        return false;
    }
    if (!inReach(center)) {
        why = kTooLarge;
        return false;
    }
    switch (col.shapeKind()) {
        case ShapeKind2D::Box: {
            glm::vec2 size = static_cast<const BoxShape2D&>(col).size();
            if (!inReach(size * glm::vec2(sx, sy))) {
                why = kTooLarge;
                return false;
            }
            addBox(out, center, std::abs(size.x) * sx * 0.5f, std::abs(size.y) * sy * 0.5f, angle);
            return true;
        }
        case ShapeKind2D::Circle: {
            float r = std::abs(static_cast<const CircleShape2D&>(col).radius());
            // A circle cannot become an ellipse, so the larger scale wins: radius 1 under scales 2
            // and 3 gives 3.
            if (!inReach(glm::vec2(r * std::max(sx, sy)))) {
                why = kTooLarge;
                return false;
            }
            addCircle(out, center, r * std::max(sx, sy));
            return true;
        }
        case ShapeKind2D::Capsule: {
            const auto& cap = static_cast<const CapsuleShape2D&>(col);
            float w = std::abs(cap.size().x) * sx, h = std::abs(cap.size().y) * sy;
            if (!inReach({w, h})) {
                why = kTooLarge;
                return false;
            }
            glm::vec2 ax(std::cos(angle), std::sin(angle)), ay(-ax.y, ax.x);
            bool vertical = cap.direction() == CapsuleDirection2D::Vertical;
            float across = vertical ? w : h, along = vertical ? h : w;
            glm::vec2 dir = vertical ? ay : ax;
            // A vertical 1 x 3 capsule has r = 0.5 and half = 1: the box spans 2 along the axis
            // and the end circles add 0.5 each, making 3.
            float r = across * 0.5f, half = (along - across) * 0.5f;
            // A capsule no longer than it is wide has no straight part. Vertical with w = 2 and h
            // = 1, half is -0.5 and one circle of radius 1 remains.
            if (half <= kMinHalfExtent) {
                addCircle(out, center, std::max(r, along * 0.5f));
                return true;
            }
            if (vertical)
                addBox(out, center, r, half, angle);
            else
                addBox(out, center, half, r, angle);
            addCircle(out, center + dir * half, r);
            addCircle(out, center - dir * half, r);
            return true;
        }
        case ShapeKind2D::Polygon: {
            std::vector<glm::vec2> pts = static_cast<const PolygonShape2D&>(col).points();
            for (auto& p : pts) {
                // The offset is in local space, so it is added before the map scales and turns it.
                p = a.apply(p + col.offset());
                if (!finite(p)) {
                    why = "a polygon point is not a finite number";
                    return false;
                }
                if (!inReach(p)) {
                    why = kTooLarge;
                    return false;
                }
            }
            auto hull = convexHull(pts);
            if (hull.empty()) {
                why = "the polygon needs 3 to 8 distinct corners enclosing some area";
                return false;
            }
            // The array cannot overflow, since convexHull returns at most b2_maxPolygonVertices
            // corners.
            b2Vec2 v[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < hull.size(); ++i)
                v[i] = toB2(hull[i]);
            b2PolygonShape ps;
            ps.Set(v, static_cast<int32>(hull.size()));
            out.polygons.push_back(ps);
            return true;
        }
        case ShapeKind2D::Edge: {
            const auto& e = static_cast<const EdgeShape2D&>(col);
            std::vector<glm::vec2> pts;
            for (auto p : e.points()) {
                glm::vec2 q = a.apply(p + col.offset());
                if (!finite(q)) {
                    why = "an edge point is not a finite number";
                    return false;
                }
                if (!inReach(q)) {
                    why = kTooLarge;
                    return false;
                }
                // Only the last kept point is compared, so a chain may cross or revisit an earlier
                // place.
                if (pts.empty() ||
                    glm::dot(q - pts.back(), q - pts.back()) > b2_linearSlop * b2_linearSlop)
                    pts.push_back(q);
            }
            // Repeating the first point closes the loop, unless the chain already ends there. Four
            // corners become five points and so four segments.
            if (e.loop() && pts.size() > 2 &&
                glm::dot(pts.front() - pts.back(), pts.front() - pts.back()) >
                    b2_linearSlop * b2_linearSlop)
                pts.push_back(pts.front());
            if (pts.size() < 2) {
                why = "an edge chain needs at least two distinct points";
                return false;
            }
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                b2EdgeShape es;
                es.SetTwoSided(toB2(pts[i]), toB2(pts[i + 1]));
                out.edges.push_back(es);
            }
            return true;
        }
    }
    return false;
}

}  // namespace eng::physics2d
