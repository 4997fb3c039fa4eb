#pragma once

namespace eng {

class Registry;

/// Registers the 3D world's components (colliders, mover, agent, animation parameters, terrain,
/// top view and markers).
void registerWorld3DTypes(Registry& registry);

}  // namespace eng
