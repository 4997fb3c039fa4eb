#pragma once
// Sways its object: local position = start + sin(t × frequency) × distance per axis, t being the
// scene clock. With `circular` the y axis takes the cosine, so equal x/y settings make a circle.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class TrignometricMovement : public eng::Component {
  public:
    glm::vec3 Distance{0.0f};
    glm::vec3 MovementFrequency{0.0f};
    glm::vec3 Moveposition{0.0f};
    glm::vec3 startPosition{0.0f};
    bool circular = false;

    void onStart() override;
    void onFrame() override;
};
