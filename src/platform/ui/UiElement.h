#pragma once
// The base of every drawn UI element (image, label): its colour, whether pointer ray casts see
// it, and the opacity that fades and selectable tints apply on top of the colour.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace eng {

class UiRect;

/// Which clock a fade runs on.
enum class UiClock { Game, Real };

/// An opacity moving linearly from one value to another over a time.
struct UiFade {
    float from = 1.0f;
    float to = 1.0f;
    double start = 0.0;
    float duration = 0.0f;
    UiClock clock = UiClock::Game;
    float valueAt(double now) const;
};

class UiElement : public Component {
  public:
    Color color = Color::white();
    /// Only raycast targets are found by pointer ray casts (and so can be pressed).
    bool raycastTarget = true;

    /// Fades the rendered opacity from its current value to `target` over `seconds` (game time
    /// unless told otherwise). The colour itself is never touched; a new fade replaces the last.
    void fadeOpacity(float target, float seconds, UiClock clock = UiClock::Game);
    /// The fade's opacity now.
    float fadeOpacity() const;
    /// The multiplier a selectable sets for its pressed and unclickable looks.
    void setTint(Color t) { tint_ = t; }
    Color tint() const { return tint_; }
    /// The colour it is drawn with: colour × tint, alpha × fade.
    Color renderedColor() const;
    UiRect* uiRect() const;

  private:
    double clockNow(UiClock c) const;
    UiFade fade_;
    Color tint_ = Color::white();
};

}  // namespace eng
