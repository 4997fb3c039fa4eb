/*
 * Drives one voice of the audio service on behalf of a component: play stops the held voice before
 * taking a new id, and disabling or destroying the component goes through stop.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioService.h"
#include "platform/core/Engine.h"

namespace eng {

void AudioSource::play() {
    AudioService& audio = AudioService::ensure(engine());
    if (voice_) audio.stop(voice_);
    // Id 0 means no voice, so an empty clip or a failed load leaves the source stopped.
    voice_ = clip.empty() ? 0 : audio.play(clip, loop, volume);
    if (clip.empty()) engine().log().error(object().path() + " AudioSource: no clip to play");
}

void AudioSource::stop() {
    if (!voice_) return;
    if (auto* audio = engine().findService<AudioService>()) audio->stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    auto* audio = engine().findService<AudioService>();
    return voice_ && audio && audio->isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (voice_)
        if (auto* audio = engine().findService<AudioService>()) audio->setVolume(voice_, volume);
}

void AudioSource::onStart() {
    if (playOnStart) play();
}

void AudioSource::onDisable() {
    stop();
}
void AudioSource::onDestroy() {
    stop();
}

}  // namespace eng
