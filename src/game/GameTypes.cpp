#include "game/GameTypes.h"

#include "platform/core/Registry.h"

void registerGameTypes(eng::Registry& registry) {
    (void)registry;
    // Each game module adds its registration call here.
}
