/*
 * Picks the target graphic's tint from two flags, not clickable winning over pressed, and
 * reapplies it on each change.
 */
#include "platform/ui/UiSelectable.h"

#include "platform/ui/UiElement.h"

namespace eng {

void UiSelectable::setClickable(bool c) {
    clickable_ = c;
    // Otherwise the pressed look would return once the element is clickable again.
    if (!c) pressedLook_ = false;
    applyTint();
}

void UiSelectable::setPressedLook(bool p) {
    pressedLook_ = p && clickable_;
    applyTint();
}

UiElement* UiSelectable::graphic() const {
    if (UiElement* g = targetGraphic.get()) return g;
    return object().get<UiElement>();
}

void UiSelectable::applyTint() {
    UiElement* g = graphic();
    if (!g) return;
    if (!clickable_)
        g->setTint(disabledTint);
    else if (pressedLook_)
        g->setTint(pressedTint);
    else
        g->setTint(normalTint);
}

void UiSelectable::onDisable() {
    pressedLook_ = false;
    // White, as a multiplier, leaves the graphic's own colour.
    if (UiElement* g = graphic()) g->setTint(Color::white());
}

}  // namespace eng
