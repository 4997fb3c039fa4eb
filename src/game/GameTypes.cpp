#include "game/GameTypes.h"

#include "ads/AdEmpty.h"
#include "platform/core/Registry.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    registerAdEmpty(registry);
}
