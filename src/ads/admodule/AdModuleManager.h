#pragma once
// The chest module's manager: decides when the chest panel may be shown (on game start, only
// once ever, with a cool-down), picks the panel for the screen orientation and carries the
// caller's reward action and text to it. One per scene; it does not survive scene loads.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Screen.h"
#include "platform/time/Routine.h"

class ADButton;

namespace eng {
class Registry;
}

namespace Vospar::AdModule {

class ChestPanel;

class AdModuleManager : public eng::Component {
  public:
    /// Game seconds between the manager's start and the show that showChestOnGameStart asks for.
    static constexpr float kGameStartDelay = 3.0f;

    // Per thread: engines on other threads (parallel level plays) have singletons of their own.
    static thread_local eng::Ref<AdModuleManager> instance;
    bool showChestOnGameStart = false;
    bool showChestOnlyOnce = false;
    bool showChestHaveCD = false;
    float showChestCD = 300.0f;
    bool EnableAD = true;
    eng::Ref<ChestPanel> chestPanel_H;
    eng::Ref<ChestPanel> chestPanel_V;
    eng::Ref<ChestPanel> currentChestPanel;
    bool debugAdTag = false;
    eng::Orientation debugScreenOrientation = eng::Orientation::Portrait;
    float chestCDTimer = 0.0f;

    /// The registered manager; when there is none, one with the defaults and no panels is made.
    static AdModuleManager& Instance(eng::Engine& engine);
    /// The development editor's stand-in, or the device's orientation.
    eng::Orientation ScreenOrientation() const;

    void onCreate() override;
    void onStart() override;
    void onFixedStep() override;

    /// Shows the panel now, if the rules allow.
    void ShowChestPanel();
    /// Applies the rules now and shows the panel after `delayTime` game seconds.
    void ShowChestPanel(float delayTime);
    /// Hides the current panel after `para` game seconds (at once when it is no number).
    void HideChestPanel(const std::string& para);
    void SetEnableAD(const std::string& value);
    void SelectChestPanelByScreenOrientation();
    void AddChestPanelReward(std::function<void()> action, const std::string& rewardText);
    /// The reward unlocks the first button of the list whose own object is active.
    void AddChestPanelReward(std::vector<eng::Ref<ADButton>> ADButtons,
                             const std::string& rewardText);

  private:
    bool rulesAllow() const;
    /// False, with an error line, for a manager that has no panels (one made by Instance).
    bool hasPanels(const char* operation) const;
    void show();
    static eng::Routine ShowAfter(eng::Ref<AdModuleManager> self, float seconds);
    static eng::Routine HideAfter(eng::Ref<AdModuleManager> self, float seconds);
};

void registerAdModule(eng::Registry& registry);

}  // namespace Vospar::AdModule
