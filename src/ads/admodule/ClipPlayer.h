#pragma once
// The least animation controller the chest needs: one named clip, played in a loop on its own
// object at a playback speed that callers may change every step. A clip is either node motion (a
// hop of the local scale) or a cycle of sprite frames on the object's image or sprite view.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace eng {
class Registry;
}

namespace Vospar::AdModule {

class ClipPlayer : public eng::Component {
  public:
    /// "Hop": the scale swells and settles once per cycle. "Frames": `frames` in turn.
    std::string clip = "Hop";
    /// Sprite files of a "Frames" clip.
    std::vector<std::string> frames;
    /// Seconds of one cycle at speed 1 (a whole hop, or one pass over the frames).
    float cycleSeconds = 0.6f;
    /// How far a hop swells the scale (0.08 = 8 %).
    float hopScale = 0.08f;
    /// Playback speed: 1 plays at the clip's own pace, 2 twice as fast, 0 holds the pose.
    float speed = 1.0f;

    /// Where the clip stands, in cycles played (game time × speed / cycleSeconds).
    double phase() const { return phase_; }
    /// Starts the clip over from its first pose.
    void Restart();

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

  private:
    void apply();
    double phase_ = 0.0;
    glm::vec3 restScale_{1.0f};
    int shownFrame_ = -1;
};

void registerClipPlayer(eng::Registry& registry);

}  // namespace Vospar::AdModule
