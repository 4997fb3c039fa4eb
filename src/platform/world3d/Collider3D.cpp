/*
 * Turns a collider's local shape and its object's transform into world-space geometry: a box from
 * bounds() and a triangle list from worldTriangles(). Both read the transform afresh on each call
 * and cache nothing, so the result follows the object. Boxes and meshes send their points through
 * transformPoint, while spheres and capsules scale radius and height on their own so that they
 * stay round under uneven scale. Those radius and height formulas stand in both methods and have
 * to change together. Enabling and disabling the component enters it in World3D's collider list
 * and takes it out.
 */
#include "platform/world3d/Collider3D.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/world3d/World3D.h"

namespace eng {

namespace {

// The sign is dropped so that a mirroring scale cannot give a negative radius: scale (1, -3, 2)
// yields 3.
float maxAbs3(glm::vec3 s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

/// A capsule (a sphere when half is 0) around the origin along y, as triangles.
void roundShape(float r, float half, std::vector<glm::vec3>& out) {
    constexpr int kSlices = 12, kStacks = 4;  // per hemisphere
    std::vector<std::vector<glm::vec3>> rings;
    // With kStacks = 4 this makes ten rings: i = 0..4 gives k = 0..4 and i = 5..9 gives k = 4..8.
    // Rings 4 and 5 therefore both lie at latitude 0, one at +half and one at -half, and the band
    // between them is the cylinder wall.
    for (int i = 0; i <= 2 * kStacks + 1; ++i) {
        // latitude from +90 down to -90, the equator doubled for the cylinder part
        int k = i <= kStacks ? i : i - 1;
        float lat = glm::half_pi<float>() - glm::pi<float>() * float(k) / float(2 * kStacks);
        float y = std::sin(lat) * r + (i <= kStacks ? half : -half);
        float rr = std::cos(lat) * r;
        std::vector<glm::vec3> ring;
        for (int j = 0; j < kSlices; ++j) {
            float a = glm::two_pi<float>() * float(j) / float(kSlices);
            ring.emplace_back(std::cos(a) * rr, y, std::sin(a) * rr);
        }
        rings.push_back(std::move(ring));
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < kSlices; ++j) {
            int n = (j + 1) % kSlices;
            glm::vec3 a = rings[i][j], b = rings[i][n], c = rings[i + 1][n], d = rings[i + 1][j];
            // At a pole the ring shrinks to about a point, so one triangle of the quad has no area
            // and is left out. The test has a tolerance because the cosine of a float half pi is
            // not exactly 0.
            if (glm::length(a - b) > 1e-6f) out.insert(out.end(), {a, b, c});
            if (glm::length(c - d) > 1e-6f) out.insert(out.end(), {a, c, d});
        }
}

}  // namespace

Bounds3D Collider3D::bounds() const {
    const Object& o = object();
    glm::vec3 s = o.lossyScale();
    glm::vec3 c = o.transformPoint(center);
    Bounds3D b{c, c};
    switch (shape) {
        case Shape3D::Box: {
            glm::vec3 h = size * 0.5f;
            // Starts from a real corner, then grows over all eight. Bits 0, 1 and 2 of i pick the
            // sign along x, y and z, so i = 5 is (+, -, +).
            b.min = b.max = o.transformPoint(center - h);
            for (int i = 0; i < 8; ++i)
                b.grow(o.transformPoint(center + h * glm::vec3(i & 1 ? 1.0f : -1.0f,
                                                               i & 2 ? 1.0f : -1.0f,
                                                               i & 4 ? 1.0f : -1.0f)));
            break;
        }
        case Shape3D::Sphere: {
            float r = radius * maxAbs3(s);
            b = {c - glm::vec3(r), c + glm::vec3(r)};
            break;
        }
        case Shape3D::Capsule: {
            float r = std::max(1e-4f, radius * std::max(std::fabs(s.x), std::fabs(s.z)));
            // Never shorter than its two caps, so h * 0.5 - r below cannot go negative. Radius 0.5
            // with height 2 puts the cap centres 0.5 from the middle; with height 0.5, h becomes 1
            // and the capsule is a sphere.
            float h = std::max(height * std::fabs(s.y), 2.0f * r);
            // Only the rotation is applied, since h and r already contain the scale. The box
            // around both cap centres, widened by r, encloses the capsule.
            glm::vec3 axis = o.rotation() * glm::vec3(0.0f, h * 0.5f - r, 0.0f);
            b = {glm::min(c - axis, c + axis) - glm::vec3(r),
                 glm::max(c - axis, c + axis) + glm::vec3(r)};
            break;
        }
        case Shape3D::Mesh:
            // A mesh without vertices keeps the single-point box at the transformed centre.
            if (!vertices.empty()) {
                glm::vec3 first = o.transformPoint(vertices.front());
                b = {first, first};
                for (const auto& v : vertices)
                    b.grow(o.transformPoint(v));
            }
            break;
    }
    return b;
}

void Collider3D::worldTriangles(std::vector<glm::vec3>& out) const {
    const Object& o = object();
    // The list may already hold other shapes' triangles; the winding pass at the end must touch
    // only those added from here on.
    std::size_t first = out.size();
    glm::vec3 s = o.lossyScale();
    glm::vec3 c = o.transformPoint(center);
    switch (shape) {
        case Shape3D::Box: {
            // Each face: outward axis n with in-plane axes u, v (u x v = n).
            const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            glm::vec3 h = size * 0.5f;
            for (int a = 0; a < 3; ++a)
                for (float sign : {1.0f, -1.0f}) {
                    glm::vec3 n = axes[a] * sign;
                    // Only u flips along with n. For the -x face u is -y and v is +z, and their
                    // cross product is again -x.
                    glm::vec3 u = axes[(a + 1) % 3] * sign, v = axes[(a + 2) % 3];
                    glm::vec3 fc = center + n * h, hu = u * h, hv = v * h;
                    glm::vec3 q[4] = {fc - hu - hv, fc + hu - hv, fc + hu + hv, fc - hu + hv};
                    for (auto& p : q)
                        p = o.transformPoint(p);
                    out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
                }
            break;
        }
        case Shape3D::Sphere:
        case Shape3D::Capsule: {
            float r, half = 0.0f;
            if (shape == Shape3D::Sphere) {
                r = radius * maxAbs3(s);
            } else {
                r = std::max(1e-4f, radius * std::max(std::fabs(s.x), std::fabs(s.z)));
                half = std::max(height * std::fabs(s.y), 2.0f * r) * 0.5f - r;
            }
            std::vector<glm::vec3> local;
            roundShape(r, half, local);
            glm::quat q = o.rotation();
            for (auto& p : local)
                out.push_back(c + q * p);
            break;
        }
        case Shape3D::Mesh: {
            int n = static_cast<int>(vertices.size());
            // Indices left over after the last full triple are ignored. Adding 2 to i, rather than
            // subtracting from the unsigned size, keeps an empty list from wrapping around.
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
                int a = triangles[i], b = triangles[i + 1], d = triangles[i + 2];
                // One index out of range drops the whole triangle, before vertices is read with
                // it.
                if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
                out.insert(out.end(), {o.transformPoint(vertices[a]), o.transformPoint(vertices[b]),
                                       o.transformPoint(vertices[d])});
            }
            return;  // a mesh keeps the winding it was given
        }
    }
    // Convex shapes: wind every triangle outward from the centre (mirroring scales flip it).
    for (std::size_t i = first; i + 2 < out.size(); i += 3) {
        // The centre lies inside the shape, so a normal that points away from it faces outward.
        // Recast's slope test reads this normal, and a floor wound downward would not count as
        // walkable.
        glm::vec3 n = glm::cross(out[i + 1] - out[i], out[i + 2] - out[i]);
        glm::vec3 mid = (out[i] + out[i + 1] + out[i + 2]) / 3.0f;
        if (glm::dot(n, mid - c) < 0.0f) std::swap(out[i + 1], out[i + 2]);
    }
}

void Collider3D::onEnable() {
    World3D::install(engine()).addCollider(*this);
}

void Collider3D::onDisable() {
    // Looks the world up without installing one; if there is none, there is no list to leave.
    if (auto* w = engine().findService<World3D>()) w->removeCollider(*this);
}

}  // namespace eng
