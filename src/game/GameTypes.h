#pragma once

namespace eng {
class Registry;
}

/// Registers every component type of the game (level play, progress, ads, utilities, behaviours).
void registerGameTypes(eng::Registry& registry);
