/*
 * Works out the colour a UI element is drawn with, from its own colour, its tint and a timed fade.
 * A fade stores only its ends and start time; the opacity is computed from the clock on each read,
 * so nothing needs a per-frame step.
 */
#include "platform/ui/UiElement.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

namespace eng {

float UiFade::valueAt(double now) const {
    // Also keeps a zero duration out of the division. Fading 1 to 0 over 2 seconds from time 10
    // gives 0.75 at 10.5.
    if (duration <= 0.0f || now >= start + duration) return to;
    float t = static_cast<float>((now - start) / duration);
    t = std::clamp(t, 0.0f, 1.0f);
    return from + (to - from) * t;
}

double UiElement::clockNow(UiClock c) const {
    const Time& t = engine().time();
    return c == UiClock::Real ? t.realTimePrecise() : t.timePrecise();
}

void UiElement::fadeOpacity(float target, float seconds, UiClock clock) {
    // Read before fade_ is replaced and on the old fade's clock, so an interrupted fade continues
    // without a jump.
    float current = fadeOpacity();
    fade_ = {current, std::clamp(target, 0.0f, 1.0f), clockNow(clock), std::max(seconds, 0.0f),
             clock};
}

float UiElement::fadeOpacity() const {
    return fade_.valueAt(clockNow(fade_.clock));
}

Color UiElement::renderedColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b,
            color.a * tint_.a * fadeOpacity()};
}

UiRect* UiElement::uiRect() const {
    return object().get<UiRect>();
}

}  // namespace eng
