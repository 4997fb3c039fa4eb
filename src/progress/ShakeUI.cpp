/*
 * Runs each shake as a routine that plays the sound once, then gives the element a fresh random
 * offset every frame until the duration is used up. onCreate must come first, since it records the
 * position and corners that the offsets are measured from. Offsets do not add up, so ending a
 * shake only means putting the element back.
 */
#include "progress/ShakeUI.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiRect.h"

namespace {

// Throws when there is no main camera or it has no audio source, so Shake fails before it moves
// anything.
eng::AudioSource& mainCameraSound(eng::Engine& engine) {
    eng::Camera* camera = eng::Camera::main(engine);
    eng::AudioSource* sound = camera ? camera->object().get<eng::AudioSource>() : nullptr;
    if (!sound) throw eng::MissingObjectError("ShakeUI: the main camera has no audio source");
    return *sound;
}

}  // namespace

void ShakeUI::onCreate() {
    if (!uiElement) uiElement = object().get<eng::UiRect>();
    originalPosition = uiElement->anchoredPosition();
    capturedPosition_ = originalPosition;
    homeOffsetMin_ = uiElement->offsetMin();
    homeOffsetMax_ = uiElement->offsetMax();
}

// The difference is zero unless originalPosition was changed after creation: captured at (0, 0)
// and later set to (20, 0), an offset of (3, -4) shifts both corners by (23, -4).
void ShakeUI::moveTo(glm::vec2 offset) {
    // Relative to the captured corners: moving by anchored position would drift by rounding.
    glm::vec2 shift = originalPosition - capturedPosition_ + offset;
    uiElement->setOffsetMin(homeOffsetMin_ + shift);
    uiElement->setOffsetMax(homeOffsetMax_ + shift);
}

void ShakeUI::restore() {
    // The recorded corners belong to the captured position only; a changed one has to go through
    // the anchored position.
    if (originalPosition == capturedPosition_) {
        uiElement->setOffsetMin(homeOffsetMin_);
        uiElement->setOffsetMax(homeOffsetMax_);
    } else {
        uiElement->setAnchoredPosition(originalPosition);
    }
}

void ShakeUI::onEnable() {
    startRoutine(Shake());
}

void ShakeUI::TriggerShake() {
    startRoutine(Shake());
}

eng::Routine ShakeUI::Shake() {
    float elapsed = 0.0f;
    mainCameraSound(engine()).play();
    eng::Random& random = engine().random();
    while (elapsed < shakeDuration) {
        float x = random.range(-shakeMagnitude, shakeMagnitude);
        float y = random.range(-shakeMagnitude, shakeMagnitude);
        moveTo({x, y});
        // Game time: a paused game keeps jittering and finishes once it runs again.
        elapsed += engine().time().deltaTime();
        co_await eng::nextFrame();
    }
    restore();
}

void registerShakeUI(eng::Registry& registry) {
    registry.add<ShakeUI>("ShakeUI")
        .field("uiElement", &ShakeUI::uiElement)
        .field("shakeDuration", &ShakeUI::shakeDuration)
        .field("shakeMagnitude", &ShakeUI::shakeMagnitude)
        .field("originalPosition", &ShakeUI::originalPosition)
        .method("TriggerShake", &ShakeUI::TriggerShake);
}
