#pragma once
// Moves its object along tangent waves: local position = start + tan(t × frequency) × distance
// on every axis. `circular` is kept as a setting for parity with TrignometricMovement; the tangent
// has no circular counterpart, so it changes nothing here.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class TrignometricTanMovement : public eng::Component {
  public:
    glm::vec3 Distance{0.0f};
    glm::vec3 MovementFrequency{0.0f};
    glm::vec3 Moveposition{0.0f};
    glm::vec3 startPosition{0.0f};
    bool circular = false;

    void onStart() override;
    void onFrame() override;
};
