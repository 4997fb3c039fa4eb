#pragma once
// The sound on/off setting, kept in the preferences store, and the button that switches it.
// Muting goes through the sound service, so every voice (taps, chimes, clicks) follows it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class UiLabel;
}  // namespace eng

class SoundSetting : public eng::Component {
  public:
    /// Whether the player wants sound (the "Sound" key; on when never written).
    static bool on(eng::Engine& engine);
    /// Stores the choice (flushed at once: a setting must survive a crash) and applies it.
    static void set(eng::Engine& engine, bool on);
    /// Mutes or unmutes the sound service by the stored choice.
    static void apply(eng::Engine& engine);

    /// The button's caption, rewritten whenever the setting changes.
    eng::Ref<eng::UiLabel> label;
    /// Mutes or unmutes by the stored choice when it starts (once, in the boot scene; a
    /// button shown on a paused level must not undo the pause's silence).
    bool applyOnStart = false;

    /// Switches the setting (bound to the button).
    void Toggle();

    void onStart() override;

  private:
    void showState();
};

void registerSoundSetting(eng::Registry& registry);
