#include "progress/Toast.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

thread_local eng::Ref<Toast> Toast::instance;

namespace {
constexpr float kBlankSeconds = 0.01f;
// The settings are floats: 0.3f is a hair over 0.3 s, and that hair must not cost a frame.
constexpr double kSettingSlack = 1e-5;
}  // namespace

void Toast::takeParts() {
    ToastImage = object().get<eng::UiImage>();
    ToastText = object().child(0).get<eng::UiLabel>();
}

void Toast::onStart() {
    instance = this;
    takeParts();
    // A toast asked for before this start step keeps its banner.
    if (Toasting) return;
    // Start transparent, so the first toast does not flash at full opacity before its blank
    // fade has run.
    ToastImage->fadeOpacity(0.0f, 0.0f);
    ToastText->fadeOpacity(0.0f, 0.0f);
    object().setActive(false);
}

void Toast::onDisable() {
    // Hiding the object ends every running sequence.
    Toasting = false;
}

void Toast::showtoast(const std::string& message, float delay) {
    if (!ToastImage || !ToastText) takeParts();
    object().setActive(true);
    startRoutine(ToastSequence(message, delay));
}

eng::Routine Toast::ToastSequence(std::string message, float delay) {
    const eng::Time& time = engine().time();
    // Each wait aims at a time counted from the call, so frame rounding does not add up and
    // the toast is hidden exactly delay + ToastDuration + ToastFadeDuration after the call.
    const double fadeInAt = time.timePrecise() + delay - kSettingSlack;
    const double fadeOutAt = fadeInAt + ToastDuration;
    const double hideAt = fadeOutAt + ToastFadeDuration;

    Toasting = true;
    ToastImage->fadeOpacity(0.0f, kBlankSeconds);
    ToastText->fadeOpacity(0.0f, kBlankSeconds);
    ToastText->setText(message);
    // At least a frame, also for a call from a click: the blank fade gets drawn before the
    // fade-in, so a replaced message blinks out instead of changing under full opacity.
    co_await eng::nextFrame();
    if (double left = fadeInAt - time.timePrecise(); left > 0) co_await eng::waitSeconds(left);

    object().setActive(true);
    ToastImage->fadeOpacity(1.0f, ToastFadeDuration);
    ToastText->fadeOpacity(1.0f, ToastFadeDuration);
    co_await eng::waitSeconds(fadeOutAt - time.timePrecise());

    ToastImage->fadeOpacity(0.0f, ToastFadeDuration);
    ToastText->fadeOpacity(0.0f, ToastFadeDuration);
    co_await eng::waitSeconds(hideAt - time.timePrecise());

    Toasting = false;
    object().setActive(false);  // ends this and every other sequence of this toast
}

void registerToast(eng::Registry& registry) {
    registry.add<Toast>("Toast")
        .field("Toasting", &Toast::Toasting)
        .field("ToastImage", &Toast::ToastImage)
        .field("ToastText", &Toast::ToastText)
        .field("ToastFadeDuration", &Toast::ToastFadeDuration)
        .field("ToastDuration", &Toast::ToastDuration)
        .method("showtoast", static_cast<void (Toast::*)(const std::string&)>(&Toast::showtoast));
}
