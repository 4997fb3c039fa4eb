#pragma once
// Small builders for 3D test worlds: boxes standing on a floor at y = 0.
#include <string>

#include "platform/core/Engine.h"
#include "platform/world3d/Collider3D.h"
#include "support/QuietEngine.h"

namespace test {

inline eng::Collider3D& addBox(eng::Engine& e, const std::string& name, glm::vec3 center,
                               glm::vec3 size) {
    auto& o = e.createObject(name);
    o.setPosition(center);
    auto& c = o.add<eng::Collider3D>();
    c.size = size;
    return c;
}

/// A box of the given footprint centre (x, z) and height standing on y = 0.
inline eng::Collider3D& addPillar(eng::Engine& e, const std::string& name, float x, float z,
                                  glm::vec3 size) {
    return addBox(e, name, {x, size.y * 0.5f, z}, size);
}

inline eng::Collider3D& addFloor(eng::Engine& e, float extent = 20.0f) {
    return addBox(e, "Floor", {0.0f, -0.5f, 0.0f}, {extent, 1.0f, extent});
}

}  // namespace test
