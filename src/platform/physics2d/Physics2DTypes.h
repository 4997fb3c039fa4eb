#pragma once

namespace eng {

class Registry;

/// Registers the 2D physics components for scene files.
void registerPhysics2DTypes(Registry& registry);

}  // namespace eng
