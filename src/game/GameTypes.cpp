#include "game/GameTypes.h"

#include "ads/AdsTypes.h"
#include "ads/ExtraInfoModule.h"
#include "behaviours/AIWithCharacterController.h"
#include "behaviours/BehaviourTypes.h"
#include "behaviours/plat.h"
#include "level/LevelTypes.h"
#include "platform/core/Registry.h"
#include "progress/SceneLink.h"
#include "progress/ShakeUI.h"
#include "progress/Toast.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    registerAdsTypes(registry);
    registerBehaviourTypes(registry);
    registerLevelTypes(registry);
    AIWithCharacterController::registerType(registry);
    registerToast(registry);
    registerShakeUI(registry);
    registerExtraInfoModule(registry);
    registerPlat(registry);
    registerSceneLink(registry);
}
