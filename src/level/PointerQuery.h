#pragma once
// Pointer questions shared by the level components (each asks for itself, every frame).
#include <glm/glm.hpp>

namespace eng {
class Engine;
class Object;
}  // namespace eng

/// Whether the UI event system reports any UI element under the pointer's current screen
/// position. `go` plays no part; it is kept so that callers can name what they are over.
bool PointerIsOverObject(eng::Engine& engine, eng::Object* go);

/// The main camera's conversion of the pointer's screen position to the world; z is the
/// camera's. Without a camera the screen position itself is returned.
glm::vec3 PointerWorldPoint(eng::Engine& engine);
