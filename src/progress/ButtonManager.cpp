#include "progress/ButtonManager.h"

#include "ads/AdEmpty.h"
#include "level/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "progress/HintManager.h"
#include "progress/PrefManager.h"

void ButtonManager::requestNative() {
    // The load must happen even when no facade is registered (a scene run on its own).
    if (AdEmpty* ads = AdEmpty::Instance.get())
        ads->ADShowNative(true);
    else
        engine().log().error("ButtonManager: no ad facade; no native advertisement requested");
}

void ButtonManager::Reload() {
    requestNative();
    eng::SceneLoader& scenes = engine().scenes();
    // A scene from a file whose name is not in the build list (a player's own level) reloads
    // its file.
    if (scenes.indexOf(scenes.activeName()) < 0 && !scenes.activeFile().empty())
        scenes.loadFile(scenes.activeFile());
    else
        scenes.load(scenes.activeName());
}

void ButtonManager::Home() {
    requestNative();
    engine().scenes().load("MainMenu");
}

void ButtonManager::Play() {
    requestNative();
    engine().scenes().load("LevelMenu");
}

void ButtonManager::NextLevel() {
    eng::SceneLoader& scenes = engine().scenes();
    const int index = scenes.activeIndex();
    if (index < 0) {
        // Index 0 would be the boot scene: a scene outside the build list has no next one.
        engine().log().error("NextLevel: scene \"" + scenes.activeName() +
                             "\" is not in the build list; nothing loaded");
        return;
    }
    // The last level leads back to the map, not into the scenes listed after the levels.
    const auto& list = scenes.buildList();
    const std::size_t next = static_cast<std::size_t>(index) + 1;
    const bool nextIsLevel = next < list.size() && !list[next].empty() &&
                             list[next].find_first_not_of("0123456789") == std::string::npos;
    if (!nextIsLevel) {
        scenes.load("LevelMenu");
        return;
    }
    scenes.load(index + 1);
}

void ButtonManager::Open(const std::string& scene) {
    engine().scenes().load(scene);
}

void ButtonManager::Close() {
    if (eng::Object* panel = object().parent()) panel->setActive(false);
}

void ButtonManager::RefillHint(eng::Engine& engine) {
    engine.log().debug("notenough");
    PrefManager::Hints(engine, PrefManager::Hints(engine) + 1);
    if (HintManager* hints = HintManager::instance.get()) hints->UpdateHintText();
}

void ButtonManager::Hint() {
    eng::Engine& e = engine();
    GamePlayManager* gm = e.findOfType<GamePlayManager>();
    if (!gm) {
        e.log().error("Hint: this scene has no GamePlayManager");
        return;
    }
    const int count = PrefManager::Hints(e);
    if (count >= 1 && !gm->hint_used) {
        PrefManager::Hints(e, count - 1);
        if (HintManager* hints = HintManager::instance.get()) hints->UpdateHintText();
        gm->ShowHint();
        return;
    }
    if (count > 0) return;      // this level's hint is already shown
    if (gm->hint_used) return;  // and paid for
    AdEmpty* ads = AdEmpty::Instance.get();
    if (!ads) {
        e.log().error("Hint: no ad facade; no reward video offered");
        return;
    }
    // An empty dialog text: the facade starts the video at once.
    ads->ShowRewardPanel("", [&e] { RefillHint(e); });
}

void registerButtonManager(eng::Registry& registry) {
    registry.add<ButtonManager>("ButtonManager")
        .method("Reload", &ButtonManager::Reload)
        .method("Home", &ButtonManager::Home)
        .method("Play", &ButtonManager::Play)
        .method("NextLevel", &ButtonManager::NextLevel)
        .method("Open", &ButtonManager::Open)
        .method("Close", &ButtonManager::Close)
        .method("Hint", &ButtonManager::Hint);
}
