/*
 * Gathers the registration of the game's component types behind one call. The caller's registry is
 * handed by reference to one function per module or component, and nothing is returned or kept
 * here. A new component needs both its header included above and its call in the list below.
 */
#include "game/GameTypes.h"

#include "ads/ADButton.h"
#include "ads/AdsTypes.h"
#include "ads/ExtraInfoModule.h"
#include "ads/PrivacyPolicyLink.h"
#include "ads/admodule/AdModuleManager.h"
#include "behaviours/AIWithCharacterController.h"
#include "behaviours/BehaviourTypes.h"
#include "behaviours/plat.h"
#include "editor/LevelEditor.h"
#include "editor/MyLevelsPage.h"
#include "level/GlassFill.h"
#include "level/GlassOut.h"
#include "level/GuideHand.h"
#include "level/LevelOutcome.h"
#include "level/LevelTypes.h"
#include "level/StarGates.h"
#include "platform/core/Registry.h"
#include "progress/BackKey.h"
#include "progress/ButtonManager.h"
#include "progress/CameraController.h"
#include "progress/GameOver.h"
#include "progress/HideLoadingImage.h"
#include "progress/HintManager.h"
#include "progress/HintScript.h"
#include "progress/LevelCounter.h"
#include "progress/LevelTextSet.h"
#include "progress/LockBadge.h"
#include "progress/LockedLevels.h"
#include "progress/PanelShade.h"
#include "progress/PauseMenu.h"
#include "progress/PlayFieldFit.h"
#include "progress/ShakeUI.h"
#include "progress/ShopManager.h"
#include "progress/SoundSetting.h"
#include "progress/Toast.h"

void registerGameTypes(eng::Registry& registry) {
    // Each game module adds its registration call here.
    registerAdsTypes(registry);
    // The grouped calls do not stand for their whole folders: glass, star gate and guide hand
    // components from level/ have calls of their own further down, as do several from ads/.
    registerBehaviourTypes(registry);
    registerLevelTypes(registry);
    AIWithCharacterController::registerType(registry);
    registerToast(registry);
    registerShakeUI(registry);
    registerExtraInfoModule(registry);
    registerPlat(registry);
    registerGlassFill(registry);
    registerGlassOut(registry);
    // playScene writes components of type "ButtonManager" by name into the scenes it builds, so
    // those scenes depend on this type.
    registerButtonManager(registry);
    registerCameraController(registry);
    registerGameOver(registry);
    registerHideLoadingImage(registry);
    registerHintManager(registry);
    registerHintScript(registry);
    registerShopManager(registry);
    registerADButton(registry);
    Vospar::AdModule::registerAdModule(registry);
    registerLockedLevels(registry);
    registerLevelCounter(registry);
    registerLevelTextSet(registry);
    registerLevelOutcome(registry);
    registerStarGates(registry);
    registerGuideHand(registry);
    registerPauseMenu(registry);
    registerBackKey(registry);
    registerPanelShade(registry);
    registerSoundSetting(registry);
    registerPlayFieldFit(registry);
    registerPrivacyPolicyLink(registry);
    registerLockBadge(registry);
    registerLevelEditor(registry);
    // The page and the level editor above are registered like the play components, through the
    // same registry.
    registerMyLevelsPage(registry);
}
