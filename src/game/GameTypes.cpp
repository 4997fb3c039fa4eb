#include "game/GameTypes.h"

#include "behaviours/AIWithCharacterController.h"
#include "platform/core/Registry.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    AIWithCharacterController::registerType(registry);
}
