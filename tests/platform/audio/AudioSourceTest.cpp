// Audio sources on the silent backend (the test build has no sound device).
#include <gtest/gtest.h>

#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "support/QuietEngine.h"

namespace eng {
namespace {

// Each clip's length must fall inside its own range, so a file that is cut short or swapped for a
// much longer one fails with its path in the message.
TEST(AudioSource, ShippedSoundsLoadWithSensibleLengths) {
    Engine e(::test::quietConfig());
    AudioService& audio = AudioService::install(e, false);
    struct Clip {
        const char* path;
        float minSeconds, maxSeconds;
    } clips[] = {{"sounds/water_loop.wav", 1.0f, 3.0f},
                 {"sounds/click.wav", 0.01f, 0.2f},
                 {"sounds/shake.wav", 0.1f, 1.0f},
                 {"sounds/win.wav", 0.5f, 2.0f}};
    for (const Clip& c : clips) {
        float s = audio.clipSeconds(c.path);
        EXPECT_GE(s, c.minSeconds) << c.path;
        EXPECT_LE(s, c.maxSeconds) << c.path;
    }
    // Sensible lengths are not enough: a clip that loads but leaves an entry in the log fails here
    // too.
    EXPECT_TRUE(e.log().entries().empty());
}

TEST(AudioSource, PlaysForTheClipLengthUnlessLooping) {
    Engine e(::test::quietConfig());
    auto& once = e.createObject("Shake").add<AudioSource>();
    once.clip = "sounds/shake.wav";  // 0.4 s
    auto& loop = e.createObject("Water").add<AudioSource>();
    loop.clip = "sounds/water_loop.wav";  // 1.6 s
    loop.loop = true;
    once.play();
    loop.play();
    EXPECT_TRUE(AudioService::ensure(e).silent());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    };
    // Frames advance game time by 1/60 s, so 18 of them make 0.3 s, short of the 0.4 s clip. The
    // next 12 take it to 0.5 s, past its end.
    frames(18);  // 0.3 s
    EXPECT_TRUE(once.isPlaying());
    frames(12);  // 0.5 s
    EXPECT_FALSE(once.isPlaying());
    once.play();  // from the start again
    EXPECT_TRUE(once.isPlaying());
    // The loop has now run for 180 frames, or 3 s, against a clip of 1.6 s, so it can only still
    // be playing by having started over.
    frames(150);
    EXPECT_TRUE(loop.isPlaying());
    loop.stop();
    EXPECT_FALSE(loop.isPlaying());
    loop.play();
    // The check follows with no frame in between, so deactivating the object must end the sound at
    // once.
    loop.object().setActive(false);  // disabling stops it
    EXPECT_FALSE(loop.isPlaying());
}

TEST(AudioSource, MissingClipIsLoggedAndDoesNotPlay) {
    Engine e(::test::quietConfig());
    auto& src = e.createObject("Odd").add<AudioSource>();
    src.clip = "sounds/nothing-here.wav";
    src.play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(e.log().contains("sounds/nothing-here.wav"));
}

TEST(AudioSource, FallsBackToSilenceWithoutADevice) {
    // Under SDL_AUDIODRIVER=dummy the mixer may open or not; either way sources keep working.
    Engine e(::test::quietConfig());
    AudioService& audio = AudioService::install(e, true);
    auto& src = e.createObject("Win").add<AudioSource>();
    src.clip = "sounds/win.wav";
    // No frame runs in this test, so the playing state has to change within play and stop
    // themselves.
    src.play();
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    (void)audio;
}

}  // namespace
}  // namespace eng
