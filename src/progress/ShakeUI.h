#pragma once
// Jolts a UI element around its place for a moment while the main camera's sound plays: each
// time its object is shown, and on TriggerShake.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace eng {
class Registry;
class UiRect;
}  // namespace eng

class ShakeUI : public eng::Component {
  public:
    /// The element to move; unset: the one on this object.
    eng::Ref<eng::UiRect> uiElement;
    float shakeDuration = 0.5f;
    float shakeMagnitude = 10.0f;
    /// The element's anchored position, captured once at creation.
    glm::vec2 originalPosition{0.0f};

    void TriggerShake();

    void onCreate() override;
    void onEnable() override;

  private:
    eng::Routine Shake();
    void moveTo(glm::vec2 offset);
    void restore();
    // The element's corners when originalPosition was captured: a shake moves both by the same
    // offset and puts them back, so the element ends exactly where it was and keeps its size.
    glm::vec2 homeOffsetMin_{0.0f};
    glm::vec2 homeOffsetMax_{0.0f};
    glm::vec2 capturedPosition_{0.0f};
};

void registerShakeUI(eng::Registry& registry);
