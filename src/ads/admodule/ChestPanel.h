#pragma once
// One chest reward panel: every tap on the chest pushes the bar up, the bar sinks when tapping
// stops, a quarter asks for a reward video whose end fills the bar, and a full bar opens the
// chest: the attached reward runs and the tip panel shows the reward text.
#include <functional>
#include <string>

#include "ads/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace eng {
class Object;
class Registry;
class UiButton;
class UiImage;
}  // namespace eng

namespace Vospar::AdModule {

class ClipPlayer;

class ChestPanel : public eng::Component {
  public:
    static constexpr float kHitStep = 0.025f;
    static constexpr float kVideoAt = 0.25f;
    static constexpr float kOpenAt = 0.99f;
    /// Seconds without a hit before the target starts to sink, and the sink per second.
    static constexpr float kSinkAfter = 0.3f;
    static constexpr float kSinkPerSecond = 0.01f;
    /// Game seconds between the opening and the tip panel.
    static constexpr float kTipDelay = 0.5f;

    eng::Ref<ClipPlayer> chestAnim;
    eng::Ref<eng::UiButton> openChestButton;
    eng::Ref<eng::UiButton> okButton;
    eng::Ref<eng::UiImage> progressBar;
    eng::Ref<eng::Object> TipRewardPanel;
    float fillAmountTarget = 0.0f;
    float hitTimer = 0.0f;
    bool chestIsOpen = false;
    bool rewardVideoPlayed = false;
    bool adTag = false;
    std::function<void()> videoRewardAction;
    std::string rewardString;

    /// The bar's fill now.
    float fillAmount() const { return fill_; }

    void onEnable() override;
    void onFixedStep() override;

    /// One hit on the chest.
    void OpenChest();
    /// The OK button: hides the tip panel and the panel.
    void ClosePanel();
    /// The end of the reward video: the bar is to fill at once.
    void SetFillAmountTarget();

  private:
    void requestVideo();
    static eng::Routine ShowTipPanel(eng::Ref<ChestPanel> self);
    float fill_ = 0.0f;
    ActionList::Id videoEndEntry_ = 0;
};

void registerChestPanel(eng::Registry& registry);

}  // namespace Vospar::AdModule
