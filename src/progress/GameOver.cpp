/*
 * Requests an interstitial through the ad facade whenever its object is enabled, or logs an error
 * when no facade instance exists.
 */
#include "progress/GameOver.h"

#include "ads/AdEmpty.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void GameOver::onEnable() {
    engine().log().debug("游戏结束");
    if (AdEmpty* ads = AdEmpty::Instance.get())
        ads->ADShowChaPing();
    else
        engine().log().error("GameOver: no ad facade; no interstitial requested");
}

void registerGameOver(eng::Registry& registry) {
    registry.add<GameOver>("GameOver");
}
