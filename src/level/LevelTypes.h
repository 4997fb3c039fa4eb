#pragma once

namespace eng {
class Registry;
}

/// Registers the level-play components (line drawing, taps and particles, level controller).
void registerLevelTypes(eng::Registry& registry);
