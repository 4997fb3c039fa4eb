#pragma once
// A message banner that fades in, stays and fades out. It lives on a UI object with an image;
// its first child carries the label. Hidden between toasts.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace eng {
class Registry;
class UiImage;
class UiLabel;
}  // namespace eng

class Toast : public eng::Component {
  public:
    /// The most recently started toast.
    // Per thread: engines on other threads (parallel level plays) have singletons of their own.
    static thread_local eng::Ref<Toast> instance;

    bool Toasting = false;
    eng::Ref<eng::UiImage> ToastImage;
    eng::Ref<eng::UiLabel> ToastText;
    float ToastFadeDuration = 0.3f;
    float ToastDuration = 2.0f;

    /// Shows the message after `delay` game seconds; it is hidden delay + ToastDuration +
    /// ToastFadeDuration after the call. A toast already showing is not queued behind: the new
    /// message replaces it at once.
    void showtoast(const std::string& message, float delay);
    /// The scene-binding form: no delay.
    void showtoast(const std::string& message) { showtoast(message, 0.0f); }

    void onStart() override;
    void onDisable() override;

  private:
    void takeParts();
    eng::Routine ToastSequence(std::string message, float delay);
};

void registerToast(eng::Registry& registry);
