#include "game/GameTypes.h"

#include "ads/AdsTypes.h"
#include "behaviours/AIWithCharacterController.h"
#include "behaviours/BehaviourTypes.h"
#include "level/LevelTypes.h"
#include "platform/core/Registry.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    registerBehaviourTypes(registry);
    registerLevelTypes(registry);
    registerAdsTypes(registry);
    AIWithCharacterController::registerType(registry);
}
