#pragma once
// Pulses its object: local scale = start + sin(t × frequency) × limit per axis, t being the scene
// clock. A limit above the start scale passes through zero and flips the object.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

class TrignometricScale : public eng::Component {
  public:
    glm::vec3 ScaleLimit{0.0f};
    glm::vec3 ScaleFrequency{0.0f};
    glm::vec3 FinalScale{0.0f};
    /// The scale sampled before the first frame (the name is kept from the scenes' settings).
    glm::vec3 StartRotation{0.0f};

    void onStart() override;
    void onFrame() override;
};
