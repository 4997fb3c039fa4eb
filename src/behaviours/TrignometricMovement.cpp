/*
 * Computes each position afresh from the sampled start and the clock, so rounding errors do not
 * build up from frame to frame.
 */
#include "behaviours/TrignometricMovement.h"

#include <cmath>

#include "platform/core/Engine.h"

void TrignometricMovement::onStart() {
    startPosition = object().localPosition();
}

void TrignometricMovement::onFrame() {
    const float t = engine().time().sceneTime();
    const glm::vec3 a = t * MovementFrequency;
    Moveposition.x = startPosition.x + std::sin(a.x) * Distance.x;
    // At t = 0 the cosine is 1, so a circular motion begins at start + Distance.y.
    Moveposition.y = startPosition.y + (circular ? std::cos(a.y) : std::sin(a.y)) * Distance.y;
    Moveposition.z = startPosition.z + std::sin(a.z) * Distance.z;
    object().setLocalPosition(Moveposition);
}
