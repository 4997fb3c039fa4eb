#pragma once
// Fits the orthographic camera and its background to the screen's shape once, when the scene
// starts, and refreshes the hint counter in every scene but the level map.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
}

class CameraController : public eng::Component {
  public:
    /// The background: always the camera object's first child once the fitting ran.
    eng::Ref<eng::Object> Bg;

    void onStart() override;
    /// Orthographic size and background scale by the screen's height-to-width ratio.
    void SetAspectRatioGameScene();

    /// The ratio h / w as the fitting compares it: to the nearest hundredth, halves to even.
    static float RoundedRatio(int width, int height);
};

void registerCameraController(eng::Registry& registry);
