#pragma once
// Conversions between the engine's vectors and Box2D's, private to the 2D physics module.
#include <box2d/box2d.h>

#include <cmath>
#include <glm/glm.hpp>

namespace eng::physics2d {

inline bool finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline b2Vec2 toB2(glm::vec2 v) {
    return {v.x, v.y};
}
inline glm::vec2 toGlm(b2Vec2 v) {
    return {v.x, v.y};
}

}  // namespace eng::physics2d
