#pragma once

namespace eng {

class Registry;

/// Registers every component type of the engine layer (cameras, renderers, UI, physics, ...).
void registerPlatformTypes(Registry& registry);

}  // namespace eng
