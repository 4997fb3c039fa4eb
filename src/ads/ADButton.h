#pragma once
// A button that keeps something covered until the player has paid for it with a reward video.
// The unlock is a 1 under the button's key in the preferences store; from the next frame on the
// button hides itself. The chest reward can unlock such buttons too.
#include <string>

#include "platform/core/Component.h"

namespace eng {
class Registry;
}

/// How an ADButton chooses its preferences key.
enum class AdKeyType { Guid = 0, ParentName = 1, Input = 2 };

class ADButton : public eng::Component {
  public:
    /// The preferences key of the unlock (set in the scene for Input; chosen at creation else).
    std::string key;
    AdKeyType adKeyType = AdKeyType::Guid;

    /// Whether `key` can be used: a button of type Input without a key, or of type ParentName
    /// without a parent, has none and stays locked.
    bool hasKey() const { return hasKey_; }

    void onCreate() override;
    void onFrame() override;

    /// The click: asks the ad facade for a video whose reward stores the unlock.
    void UnlockRewardAD();

  private:
    bool hasKey_ = false;
};

void registerADButton(eng::Registry& registry);
