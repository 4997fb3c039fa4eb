/*
 * Places the object by tangent: as an angle nears a quarter turn the offset grows without bound,
 * then returns from the opposite side.
 */
#include "behaviours/TrignometricTanMovement.h"

#include <cmath>

#include "platform/core/Engine.h"

void TrignometricTanMovement::onStart() {
    startPosition = object().localPosition();
}

void TrignometricTanMovement::onFrame() {
    const float t = engine().time().sceneTime();
    const glm::vec3 a = t * MovementFrequency;
    Moveposition =
        startPosition + glm::vec3(std::tan(a.x), std::tan(a.y), std::tan(a.z)) * Distance;
    object().setLocalPosition(Moveposition);
}
