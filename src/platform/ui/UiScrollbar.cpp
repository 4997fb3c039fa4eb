/*
 * Turns value and size into anchors for the handle, and a pointer position back into a value.
 * Dragging goes through setValue(), which moves the handle before it tells the listeners.
 */
#include "platform/ui/UiScrollbar.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

namespace eng {

namespace {
bool vertical(UiDirection d) {
    return d == UiDirection::BottomToTop || d == UiDirection::TopToBottom;
}
bool reversed(UiDirection d) {
    return d == UiDirection::RightToLeft || d == UiDirection::TopToBottom;
}
}  // namespace

void UiScrollbar::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value_) return;
    value_ = v;
    updateHandle();
    // Iterates over a copy, so a listener may add or clear listeners during the calls.
    auto listeners = listeners_;
    for (const auto& fn : listeners)
        engine().guarded(*this, "scrollbar listener", [&] { fn(v); });
}

void UiScrollbar::setSize(float s) {
    size_ = std::clamp(s, 0.0f, 1.0f);
    updateHandle();
}

void UiScrollbar::onEnable() {
    UiSelectable::onEnable();
    updateHandle();
}

void UiScrollbar::updateHandle() {
    UiRect* h = handle.get();
    if (!h) return;
    // Value 0.5 and size 0.2 put the handle at 0.4 to 0.6; a top-to-bottom bar at value 0 has it
    // at 0.8 to 1.
    float start = value_ * (1.0f - size_);
    if (reversed(direction)) start = 1.0f - start - size_;
    int axis = vertical(direction) ? 1 : 0;
    glm::vec2 lo(0.0f), hi(1.0f);
    lo[axis] = start;
    hi[axis] = start + size_;
    h->setAnchorMin(lo);
    h->setAnchorMax(hi);
    h->setOffsetMin({0.0f, 0.0f});
    h->setOffsetMax({0.0f, 0.0f});
}

void UiScrollbar::onPointerDrag(glm::vec2 world) {
    UiRect* bar = object().get<UiRect>();
    if (!bar || size_ >= 1.0f) return;
    glm::vec3 local = object().inverseTransformPoint({world.x, world.y, 0.0f});
    UiBox r = bar->rect();
    int axis = vertical(direction) ? 1 : 0;
    float length = r.size()[axis];
    if (length <= 0.0f) return;
    float t = (local[axis] - r.min[axis]) / length;
    if (reversed(direction)) t = 1.0f - t;
    // Inverts updateHandle() for the handle's centre; the early return for a full-size handle
    // prevents a division by zero here.
    setValue((t - size_ * 0.5f) / (1.0f - size_));
}

}  // namespace eng
