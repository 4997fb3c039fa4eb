#pragma once
// Sound playback: SDL2_mixer on a device, or a silent backend (headless, or when no device
// opens) that keeps the same play/stop/isPlaying behaviour with the clips' real lengths.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace eng {

class AudioService : public Service {
  public:
    /// With useDevice, opens the default audio device and falls back to silence (logged) when
    /// it cannot; otherwise silent.
    static AudioService& install(Engine& engine, bool useDevice);
    /// The installed service, or a silent one installed now.
    static AudioService& ensure(Engine& engine);

    AudioService(Engine& engine, bool useDevice);
    ~AudioService() override;

    bool silent() const;
    /// Starts a clip (a path under assets/, or absolute) from its beginning; returns a voice id,
    /// or 0 (logged with the path) when the clip cannot be loaded.
    int play(const std::string& clip, bool loop, float volume);
    void stop(int voice);
    bool isPlaying(int voice) const;
    void setVolume(int voice, float volume);
    /// Length of a clip in seconds; 0 when it cannot be loaded.
    float clipSeconds(const std::string& clip);
    /// Silences every voice, playing and to come, without stopping any; each keeps its own
    /// volume for when the sound comes back.
    void setMuted(bool muted);
    bool muted() const { return muted_; }

    struct Backend;

  private:
    Engine& engine_;
    std::unique_ptr<Backend> backend_;
    bool muted_ = false;
};

}  // namespace eng
