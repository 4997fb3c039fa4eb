/*
 * Keeps a phase counted in cycles and turns its fractional part into a pose on the component's own
 * object. Each frame and Restart go through apply, which either scales the object from the rest
 * scale taken at creation or sets a sprite when the frame number changes.
 */
#include "ads/admodule/ClipPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/UiImage.h"

namespace Vospar::AdModule {

void ClipPlayer::onCreate() {
    restScale_ = object().localScale();
}

void ClipPlayer::Restart() {
    phase_ = 0.0;
    // No frame has number -1, so the next apply sets the sprite anew.
    shownFrame_ = -1;
    apply();
}

void ClipPlayer::onFrame() {
    // A cycle of zero or less holds the phase instead of dividing by it. At speed 2 a 0.6 s cycle
    // lasts 0.3 s.
    if (cycleSeconds > 0.0f)
        phase_ += static_cast<double>(engine().time().deltaTime()) * speed / cycleSeconds;
    apply();
}

void ClipPlayer::onDisable() {
    // A hidden chest must not come back mid-hop.
    if (clip == "Hop") object().setLocalScale(restScale_);
}

void ClipPlayer::apply() {
    // floor keeps this within one cycle for a negative phase too: -0.25 gives 0.75.
    const double inCycle = phase_ - std::floor(phase_);
    if (clip == "Hop") {
        // Half a sine wave: no swell at either end of the cycle, the full hopScale in the middle,
        // so loops join without a jump.
        const float swell = hopScale * static_cast<float>(std::sin(std::numbers::pi * inCycle));
        object().setLocalScale(restScale_ * (1.0f + swell));
        return;
    }
    if (clip == "Frames") {
        if (frames.empty()) return;
        const int n = static_cast<int>(frames.size());
        // With 4 frames, 0.6 of a cycle gives 2.4 and so frame 2. The min holds the index in range
        // should inCycle round up to 1.
        const int f = std::min(n - 1, static_cast<int>(inCycle * n));
        if (f == shownFrame_) return;
        shownFrame_ = f;
        if (auto* img = object().get<eng::UiImage>())
            img->setSprite(frames[static_cast<std::size_t>(f)]);
        else if (auto* view = object().get<eng::SpriteView>())
            view->setSprite(frames[static_cast<std::size_t>(f)]);
        return;
    }
    engine().log().error("ClipPlayer: no clip named \"" + clip + "\" on \"" + object().path() +
                         "\"");
    // Falling back to the hop logs the error once instead of at every frame.
    clip = "Hop";
}

void registerClipPlayer(eng::Registry& registry) {
    registry.add<ClipPlayer>("ClipPlayer")
        .field("clip", &ClipPlayer::clip)
        .field("frames", &ClipPlayer::frames)
        .field("cycleSeconds", &ClipPlayer::cycleSeconds)
        .field("hopScale", &ClipPlayer::hopScale)
        .field("speed", &ClipPlayer::speed)
        .method("Restart", &ClipPlayer::Restart);
}

}  // namespace Vospar::AdModule
