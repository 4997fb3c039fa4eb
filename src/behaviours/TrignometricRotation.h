#pragma once
// Rocks its object: local Euler angles = start + sin(t × frequency) × limit (degrees) per axis,
// t being the scene clock, so re-enabling resumes at the present phase (the pencil cursor relies
// on this). With a zero limit or a zero frequency it leaves the rotation alone.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class TrignometricRotation : public eng::Component {
  public:
    glm::vec3 AngleLimit{0.0f};
    glm::vec3 RotationFrequency{0.0f};
    glm::vec3 FinalRotation{0.0f};
    glm::vec3 StartRotation{0.0f};

    void onStart() override;
    void onFrame() override;
};
