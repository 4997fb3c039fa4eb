#pragma once
// The hint manager of the boot scene: sets the frame rate, opens the first menu two seconds after
// the boot scene starts, and shows the hint stock on the current scene's counter label and icon.
// Its object is kept across loads, so `instance` stays usable for the whole run.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class UiImage;
class UiLabel;
}  // namespace eng

class HintManager : public eng::Component {
  public:
    /// Seconds of game time between the boot scene's start and the first menu.
    static constexpr float kBootDelay = 2.0f;

    // Per thread: engines on other threads (parallel level plays) have singletons of their own.
    static thread_local eng::Ref<HintManager> instance;
    /// The counter label and icon of the current scene (bound by GetReference).
    eng::Ref<eng::UiLabel> HintText;
    eng::Ref<eng::UiImage> hintIcon;
    /// Icon pictures: no hint left, hints in stock.
    std::string emptyglass;
    std::string happyglass;

    void onCreate() override;
    void onStart() override;

    /// Binds the active objects named "HintText" (label) and "HintIcon" (image).
    void GetReference();
    /// "提示 : N" with the current stock, then the icon.
    void UpdateHintText();
    void UpdateHintImage();
    /// Loads build index 1; reached through the delayed call by name.
    void LoadScene();
};

void registerHintManager(eng::Registry& registry);
