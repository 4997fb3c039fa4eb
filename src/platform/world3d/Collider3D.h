#pragma once
// A 3D collider: one shape placed by its object (position, rotation, scale) plus a local centre.
// Collision-only: nothing here falls or is pushed; movers and agents move, colliders block.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Component.h"

namespace eng {

enum class Shape3D { Box, Sphere, Capsule, Mesh };

template <>
struct EnumNames<Shape3D> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"box", int(Shape3D::Box)},
                {"sphere", int(Shape3D::Sphere)},
                {"capsule", int(Shape3D::Capsule)},
                {"mesh", int(Shape3D::Mesh)}};
    }
};

/// Axis-aligned bounds in world space.
struct Bounds3D {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 size() const { return max - min; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    void grow(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

class Collider3D : public Component {
  public:
    Shape3D shape = Shape3D::Box;
    /// Local offset of the shape from the object's origin.
    glm::vec3 center{0.0f};
    /// Box: full extents along the local axes.
    glm::vec3 size{1.0f};
    /// Sphere and capsule radius.
    float radius = 0.5f;
    /// Capsule: full height along local y, caps included.
    float height = 2.0f;
    /// Mesh: local vertices and triangle corner indices (three per triangle).
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    /// Ray queries report triggers; movers and the navigation mesh ignore them.
    bool isTrigger = false;
    /// Part of the navigation mesh (built from static, solid colliders).
    bool isStatic = true;

    /// World-space bounds of the shape as placed now.
    Bounds3D bounds() const;
    /// The shape as world-space triangles (spheres and capsules tessellated), for the
    /// navigation mesh and for drawing.
    void worldTriangles(std::vector<glm::vec3>& out) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
