#pragma once
// A sound on an object: its clip, looping and volume; stops when disabled or destroyed.
#include <string>

#include "platform/core/Component.h"

namespace eng {

class AudioSource : public Component {
  public:
    /// A WAV file under assets/ (e.g. "sounds/click.wav").
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
    bool playOnStart = false;

    /// Plays from the start (restarting when it already plays).
    void play();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);

    void onStart() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    int voice_ = 0;
};

}  // namespace eng
