/*
 * Freezes and restores a level through the engine's time scale and the audio mute, with `paused`
 * recording whether there is anything to restore. Resume and onDisable both put back the saved
 * scale, and clearing the flag keeps the second of them from doing it again.
 */
#include "progress/PauseMenu.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "progress/SoundSetting.h"

void PauseMenu::Pause() {
    if (eng::Object* p = panel.get()) p->setActive(true);
    // A repeat, such as focus loss with the panel open, would otherwise save the frozen scale of
    // 0, and Resume would restore that.
    if (paused) return;
    paused = true;
    resumeTimeScale = engine().time().timeScale();
    engine().time().setTimeScale(0.0f);
    eng::AudioService::ensure(engine()).setMuted(true);
}

void PauseMenu::Resume() {
    if (eng::Object* p = panel.get()) p->setActive(false);
    if (!paused) return;
    paused = false;
    engine().time().setTimeScale(resumeTimeScale);
    SoundSetting::apply(engine());
}

void PauseMenu::onFrame() {
    if (engine().input().focusLost()) Pause();
}

void PauseMenu::onDisable() {
    // Leaving the level (restart, map) from the panel: the next scene must not start frozen.
    if (!paused) return;
    paused = false;
    engine().time().setTimeScale(resumeTimeScale);
    SoundSetting::apply(engine());
}

void registerPauseMenu(eng::Registry& registry) {
    registry.add<PauseMenu>("PauseMenu")
        .field("panel", &PauseMenu::panel)
        .field("paused", &PauseMenu::paused)
        .field("resumeTimeScale", &PauseMenu::resumeTimeScale)
        .method("Pause", &PauseMenu::Pause)
        .method("Resume", &PauseMenu::Resume);
}
