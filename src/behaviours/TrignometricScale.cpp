/*
 * Recomputes the scale from the sampled start each frame: a start of 1 with a limit of 0.2 swings
 * between 0.8 and 1.2.
 */
#include "behaviours/TrignometricScale.h"

#include <cmath>

#include "platform/core/Engine.h"

void TrignometricScale::onStart() {
    StartRotation = object().localScale();
}

void TrignometricScale::onFrame() {
    const float t = engine().time().sceneTime();
    const glm::vec3 a = t * ScaleFrequency;
    FinalScale =
        StartRotation + glm::vec3(std::sin(a.x), std::sin(a.y), std::sin(a.z)) * ScaleLimit;
    object().setLocalScale(FinalScale);
}
