#pragma once
// Pointer questions that game components ask each frame: is it over the UI, and where is it in
// the world.
#include <glm/glm.hpp>

namespace eng {

class Engine;

/// Whether the UI event system reports any UI element under the pointer's screen position.
bool pointerIsOverUi(Engine& engine);

/// The main camera's conversion of the pointer's screen position to the world; z is the
/// camera's. Without a camera the screen position itself is returned.
glm::vec3 pointerWorldPoint(Engine& engine);
/// The same conversion for any screen point (e.g. where the pointer went down).
glm::vec3 screenWorldPoint(Engine& engine, glm::vec2 screen);

}  // namespace eng
