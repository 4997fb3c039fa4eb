#pragma once
// Keeps the whole play field in view on every screen shape and through window resizes. The camera
// fitter's table serves the phone shapes; after it, this widens the view where the field
// (`fieldHalfSize` around the camera) would be cut, and stretches the background and the floor
// out to the view's edges, so that wide screens show the level's own ground, not an end to it.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
}

class PlayFieldFit : public eng::Component {
  public:
    /// Half the field that must stay visible, in world units (the 540 × 960 view of a level).
    glm::vec2 fieldHalfSize{2.8f, 5.0f};
    /// The floor to stretch across the view (none on screens without one).
    eng::Ref<eng::Object> floor;

    void onStart() override;
    void onLateFrame() override;

  private:
    void fit();
    glm::ivec2 fittedFor_{0};
    float floorWidth_ = 0.0f;
    bool fittedOnce_ = false;
    bool backgroundFitted_ = false;  // the floor's authored width (its x scale)
};

void registerPlayFieldFit(eng::Registry& registry);
