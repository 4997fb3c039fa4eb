/*
 * Shows and hides the shop panel from its buttons and, at scene start, has the shared hint manager
 * refresh its counter.
 */
#include "progress/ShopManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "progress/HintManager.h"

void ShopManager::onStart() {
    // Looked up once, at start; without a manager only the counter is affected and the panel
    // buttons still work.
    if (HintManager* hints = HintManager::instance.get()) {
        hints->GetReference();
        hints->UpdateHintText();
    } else {
        engine().log().error("ShopManager: no hint manager; the hint counter is not shown");
    }
}

void ShopManager::GotoShopPanel() {
    // With no panel set, the button does nothing.
    if (eng::Object* panel = shoppanel.get()) panel->setActive(true);
}

void ShopManager::GoBack() {
    if (eng::Object* panel = shoppanel.get()) panel->setActive(false);
}

void ShopManager::BuyPack(int) {}

void registerShopManager(eng::Registry& registry) {
    registry.add<ShopManager>("ShopManager")
        .field("shoppanel", &ShopManager::shoppanel)
        .method("GotoShopPanel", &ShopManager::GotoShopPanel)
        .method("GoBack", &ShopManager::GoBack)
        .method("BuyPack", &ShopManager::BuyPack);
}
