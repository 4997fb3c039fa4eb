#include "game/GameTypes.h"

#include "ads/AdsTypes.h"
#include "behaviours/AIWithCharacterController.h"
#include "behaviours/BehaviourTypes.h"
#include "level/LevelTypes.h"
#include "platform/core/Registry.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    registerAdsTypes(registry);
    registerBehaviourTypes(registry);
    registerLevelTypes(registry);
    AIWithCharacterController::registerType(registry);
}
