/*
 * Converts window and touch positions to bottom-left screen pixels, and narrows several fingers to
 * one pointer by remembering which finger went down first.
 */
#include "platform/input/WindowInput.h"

#include "platform/core/Screen.h"

namespace eng {

glm::vec2 windowToScreen(glm::vec2 windowPos, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    float sx = windowSize.x > 0 ? float(drawableSize.x) / float(windowSize.x) : 1.0f;
    float sy = windowSize.y > 0 ? float(drawableSize.y) / float(windowSize.y) : 1.0f;
    // With an 800x600 window and a 1600x1200 drawable both scales are 2, so (100, 50) becomes
    // (200, 1100).
    return {windowPos.x * sx, float(drawableSize.y) - windowPos.y * sy};
}

glm::vec2 touchToScreen(glm::vec2 normalized, glm::ivec2 drawableSize) {
    return {normalized.x * float(drawableSize.x), (1.0f - normalized.y) * float(drawableSize.y)};
}

Orientation orientationOf(glm::ivec2 size) {
    return size.x > size.y ? Orientation::LandscapeLeft : Orientation::Portrait;
}

void PrimaryPointer::down(long long finger, glm::vec2 screen) {
    if (active_) return;
    active_ = finger;
    input_.feedPointerDown(screen);
}

void PrimaryPointer::move(long long finger, glm::vec2 screen) {
    // Hover moves of the mouse (nothing held) still update the position.
    if (active_ && *active_ != finger) return;
    input_.feedPointerMove(screen);
}

void PrimaryPointer::up(long long finger) {
    if (!active_ || *active_ != finger) return;
    // Freeing the slot lets the next down() take over; fingers already resting on the screen are
    // not promoted.
    active_.reset();
    input_.feedPointerUp();
}

}  // namespace eng
