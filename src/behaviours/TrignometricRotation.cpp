/*
 * Derives each rotation from the sampled start and the clock instead of adding to the last one, so
 * it does not drift.
 */
#include "behaviours/TrignometricRotation.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace {
bool isZero(glm::vec3 v) {
    // Compares the squared length, so a vector shorter than 1e-5 counts as zero.
    return glm::dot(v, v) < 1e-10f;
}
}  // namespace

void TrignometricRotation::onStart() {
    StartRotation = object().localEulerAngles();
}

void TrignometricRotation::onFrame() {
    if (isZero(AngleLimit) || isZero(RotationFrequency)) return;
    const float t = engine().time().sceneTime();
    const glm::vec3 a = t * RotationFrequency;
    FinalRotation =
        StartRotation + glm::vec3(std::sin(a.x), std::sin(a.y), std::sin(a.z)) * AngleLimit;
    object().setLocalEulerAngles(FinalRotation);
}
