#pragma once
// The pause of a level: shows the pause panel, stops game time and silences the sound; resuming
// puts both back. Losing the window's focus (or minimising it) pauses too, so that a level never
// runs on unseen. A scene load while paused gives the next scene its time back.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
}

class PauseMenu : public eng::Component {
  public:
    /// The pause panel: inactive in the scene, shown while paused.
    eng::Ref<eng::Object> panel;
    bool paused = false;
    /// The time scale to return to (the one in force when the pause began).
    float resumeTimeScale = 1.0f;

    /// Shows the panel and stops the level (bound to the pause button; Esc; focus loss).
    void Pause();
    /// Hides the panel and lets the level run on (bound to the panel's continue button).
    void Resume();

    void onFrame() override;
    void onDisable() override;
};

void registerPauseMenu(eng::Registry& registry);
