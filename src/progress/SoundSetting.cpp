/*
 * Keeps the stored choice, the sound service's mute state and the button's caption in step. Toggle
 * inverts the stored value through set, which also mutes or unmutes, and showState then reads the
 * store again, so the component holds no copy of the setting.
 */
#include "progress/SoundSetting.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/UiLabel.h"
#include "util/PrefKeys.h"

bool SoundSetting::on(eng::Engine& engine) {
    auto* prefs = engine.findService<eng::Preferences>();
    // Without a preferences store sound counts as on, as does any stored value other than
    // SoundOff.
    return !prefs || prefs->getInt(PrefKeys::Sound, PrefKeys::SoundDefault) != PrefKeys::SoundOff;
}

void SoundSetting::set(eng::Engine& engine, bool on) {
    if (auto* prefs = engine.findService<eng::Preferences>()) {
        prefs->setInt(PrefKeys::Sound, on ? PrefKeys::SoundOn : PrefKeys::SoundOff);
        prefs->flush();
    } else {
        engine.log().error("sound setting: no preferences store; the choice is not kept");
    }
    eng::AudioService::ensure(engine).setMuted(!on);
}

void SoundSetting::apply(eng::Engine& engine) {
    eng::AudioService::ensure(engine).setMuted(!on(engine));
}

void SoundSetting::onStart() {
    if (applyOnStart) apply(engine());
    // The caption has to match the stored choice even where the mute state is left alone.
    showState();
}

void SoundSetting::Toggle() {
    set(engine(), !on(engine()));
    showState();
}

void SoundSetting::showState() {
    if (eng::UiLabel* l = label.get()) l->setText(on(engine()) ? "声音：开" : "声音：关");
}

void registerSoundSetting(eng::Registry& registry) {
    registry.add<SoundSetting>("SoundSetting")
        .field("label", &SoundSetting::label)
        .field("applyOnStart", &SoundSetting::applyOnStart)
        .method("Toggle", &SoundSetting::Toggle);
}
