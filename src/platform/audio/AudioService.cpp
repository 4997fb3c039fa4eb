/*
 * Plays clips through SDL2_mixer, or only keeps track of their time when no device is open. A play
 * request loads the clip into a cache on first use, then stores a voice with its start time and,
 * on a device, its mixer channel. Later calls look the voice up by id, and isPlaying tells whether
 * it still sounds: from the channel on a device, from elapsed time against the clip's length
 * without one. Loaded chunks stay cached until the backend is destroyed, so voices can hold plain
 * pointers to them.
 */
#include "platform/audio/AudioService.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/resources/Resources.h"

namespace eng {

namespace {

struct Clip {
    Mix_Chunk* chunk = nullptr;  // null in the silent backend
    float seconds = 0.0f;
    bool ok = false;
};

struct Voice {
    std::string clip;
    bool loop = false;
    double start = 0.0;
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    float volume = 1.0f;
};

// Out of range volumes are clamped here, so callers may store them as given: 0.5 becomes 64 of the
// mixer's 128, and 1.7 becomes 128.
int mixVolume(float volume, bool muted) {
    return muted ? 0 : int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME);
}

}  // namespace

struct AudioService::Backend {
    bool device = false;
    int frequency = 44100;
    int channels = 2;
    Uint16 format = AUDIO_S16SYS;
    std::map<std::string, Clip> clips;
    std::map<int, Voice> voices;
    int nextVoice = 1;

    // The order matters: channels are halted before the chunks they read are freed, and chunks are
    // freed while the mixer is still open. The silent backend holds no chunks and returns at once.
    ~Backend() {
        if (!device) return;
        Mix_HaltChannel(-1);
        for (auto& [k, c] : clips)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

AudioService& AudioService::install(Engine& engine, bool useDevice) {
    if (auto* s = engine.findService<AudioService>()) return *s;
    return engine.addService(std::make_unique<AudioService>(engine, useDevice));
}

AudioService& AudioService::ensure(Engine& engine) {
    return install(engine, false);
}

AudioService::AudioService(Engine& engine, bool useDevice)
    : engine_(engine), backend_(std::make_unique<Backend>()) {
    if (!useDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine_.log().error(std::string("audio: no device (") + SDL_GetError() + "); silent");
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine_.log().error(std::string("audio: cannot open the device (") + Mix_GetError() +
                            "); silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(32);
    // The device may have opened with other values than those asked for, and loadClip computes
    // lengths from the real ones.
    Mix_QuerySpec(&backend_->frequency, &backend_->format, &backend_->channels);
    // Set last, so after a failed opening the destructor does not close what was never opened.
    backend_->device = true;
}

AudioService::~AudioService() = default;

bool AudioService::silent() const {
    return !backend_->device;
}

namespace {

// A failure comes back as a clip with ok false. clipSeconds caches that too, so a bad path is read
// and logged once, not on each play.
Clip loadClip(Engine& engine, const std::string& path, const AudioService::Backend& b) {
    Clip c;
    auto fail = [&](const std::string& why) {
        engine.log().error("sound \"" + path + "\": " + why + "; not played");
        return c;
    };
    // Only files under the assets: no absolute path, no "..", no link leading out.
    auto inside = Resources::resolveUnder(engine.assetsDir(), path);
    if (!inside) return fail("path leaves the assets folder");
    const std::filesystem::path file = *inside;
    if (!std::filesystem::exists(file)) return fail("no such file " + file.string());
    if (b.device) {
        c.chunk = Mix_LoadWAV(file.string().c_str());
        if (!c.chunk) return fail(std::string("cannot read: ") + Mix_GetError());
        // The loaded chunk is already in the device's format, so the device's figures apply.
        // 16-bit stereo has 4 bytes per frame; at 44100 Hz, 352800 bytes last 2 seconds.
        int bytesPerFrame = (SDL_AUDIO_BITSIZE(b.format) / 8) * b.channels;
        c.seconds = float(c.chunk->alen) / float(bytesPerFrame * b.frequency);
    } else {
        SDL_AudioSpec format;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.string().c_str(), &format, &buf, &len))
            return fail(std::string("cannot read: ") + SDL_GetError());
        // SDL_LoadWAV does not convert, so the length comes from the file's own format. Only the
        // length is kept; the samples are freed below.
        int bytesPerFrame = (SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
        c.seconds = bytesPerFrame > 0 && format.freq > 0
                        ? float(len) / float(bytesPerFrame * format.freq)
                        : 0.0f;
        SDL_FreeWAV(buf);
    }
    c.ok = true;
    return c;
}

}  // namespace

float AudioService::clipSeconds(const std::string& clip) {
    auto it = backend_->clips.find(clip);
    if (it == backend_->clips.end())
        it = backend_->clips.emplace(clip, loadClip(engine_, clip, *backend_)).first;
    return it->second.seconds;
}

int AudioService::play(const std::string& clip, bool loop, float volume) {
    // Called to fill the cache, so that the lookup below finds a loaded clip instead of inserting
    // an empty one.
    clipSeconds(clip);
    const Clip& c = backend_->clips[clip];
    if (!c.ok) return 0;
    Voice v{clip, loop, engine_.time().realTimePrecise(), -1, c.chunk, volume};
    if (backend_->device) {
        // Channel -1 takes a free one, and the call fails when all are busy. Loop count -1 repeats
        // without end, 0 plays once.
        v.channel = Mix_PlayChannel(-1, c.chunk, loop ? -1 : 0);
        if (v.channel < 0) {
            engine_.log().error("sound \"" + clip + "\": " + Mix_GetError());
            return 0;
        }
        // A channel keeps the volume of its previous sound, so it is set anew for each voice.
        Mix_Volume(v.channel, mixVolume(volume, muted_));
    }
    // Voices that ended are forgotten as new ones start.
    std::erase_if(backend_->voices, [this](const auto& kv) { return !isPlaying(kv.first); });
    // Ids count up from 1, which leaves 0 free to mean no voice.
    int id = backend_->nextVoice++;
    backend_->voices[id] = v;
    return id;
}

void AudioService::stop(int voice) {
    auto it = backend_->voices.find(voice);
    if (it == backend_->voices.end()) return;
    if (backend_->device && isPlaying(voice)) Mix_HaltChannel(it->second.channel);
    backend_->voices.erase(it);
}

bool AudioService::isPlaying(int voice) const {
    auto it = backend_->voices.find(voice);
    if (it == backend_->voices.end()) return false;
    const Voice& v = it->second;
    // The mixer reuses channels, so the chunk is compared as well: a channel now playing another
    // clip does not count as this voice.
    if (backend_->device) return Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
    if (v.loop) return true;
    auto c = backend_->clips.find(v.clip);
    double elapsed = engine_.time().realTimePrecise() - v.start;
    return c != backend_->clips.end() && elapsed < double(c->second.seconds);
}

void AudioService::setVolume(int voice, float volume) {
    auto it = backend_->voices.find(voice);
    if (it == backend_->voices.end()) return;
    // Stored even while muted, because setMuted restores the volume from here.
    it->second.volume = volume;
    if (backend_->device && isPlaying(voice))
        Mix_Volume(it->second.channel, mixVolume(volume, muted_));
}

void AudioService::setMuted(bool muted) {
    muted_ = muted;
    if (!backend_->device) return;
    for (const auto& [id, v] : backend_->voices)
        if (isPlaying(id)) Mix_Volume(v.channel, mixVolume(v.volume, muted_));
}

}  // namespace eng
