#pragma once
// The first level's guide: a hand that traces the hint's stroke over and over, drawing it as it
// goes, until the player's first press on the play field. A retry reloads the level and so
// brings the guide back.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class PolylineView;
class Registry;
}  // namespace eng

class GuideHand : public eng::Component {
  public:
    /// World units per second along the path.
    static constexpr float kSpeed = 2.5f;
    /// Seconds the finished trace stays before the next one starts.
    static constexpr float kRest = 0.8f;

    /// The levels (scene names) that show the guide; in others it hides at once.
    std::vector<std::string> scenes;
    /// The picture of the hand (its fingertip at the object's origin).
    eng::Ref<eng::Object> hand;
    /// The trace drawn behind the fingertip.
    eng::Ref<eng::PolylineView> trail;

    void onStart() override;
    void onFrame() override;

  private:
    void hide();
    std::vector<glm::vec3> path_;
    float length_ = 0.0f;
    float along_ = 0.0f;
};

void registerGuideHand(eng::Registry& registry);
