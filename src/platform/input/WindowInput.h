#pragma once
// Conversions the window applies once to its events before feeding eng::Input.
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/Screen.h"
#include "platform/input/Input.h"

namespace eng {

/// A window position (top-left origin, y down, window points) in screen pixels (bottom-left
/// origin, y up, drawable pixels, which differ from points on HiDPI displays).
glm::vec2 windowToScreen(glm::vec2 windowPos, glm::ivec2 windowSize, glm::ivec2 drawableSize);
/// A touch position (0..1 of the window, top-left origin) in screen pixels.
glm::vec2 touchToScreen(glm::vec2 normalized, glm::ivec2 drawableSize);
/// The orientation implied by a size (portrait when taller than wide).
Orientation orientationOf(glm::ivec2 size);

/// Follows the first finger (or the mouse) as the primary pointer: a second finger going down
/// while one is held is ignored, as are its moves and its release.
class PrimaryPointer {
  public:
    explicit PrimaryPointer(Input& input) : input_(input) {}
    void down(long long finger, glm::vec2 screen);
    void move(long long finger, glm::vec2 screen);
    void up(long long finger);
    bool held() const { return active_.has_value(); }

  private:
    Input& input_;
    std::optional<long long> active_;
};

}  // namespace eng
