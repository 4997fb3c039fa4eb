/*
 * Builds an engine for a named bench scene and steps it one frame at a time, feeding any script
 * actions before the engine runs that frame.
 */
#include "BenchScenes.h"

#include "game/GameTypes.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace bench {

std::filesystem::path scenePath(const std::string& name) {
    return std::filesystem::path(BRIMFUL_BENCH_SCENES) / name;
}

Game::Game(const std::string& scene, bool withScript) {
    eng::EngineConfig c;
    c.echoLog = false;
    engine = std::make_unique<eng::Engine>(c);
    registerGameTypes(engine->registry());
    if (scene.empty()) return;
    engine->scenes().loadFileNow(scenePath(scene + ".json"));
    if (withScript) {
        script = eng::Script::load(scenePath(scene + ".jsonl"));
        // The callback keeps this object's address, so a Game must stay where it was built. It
        // looks the camera up anew on every call.
        script->worldToScreen = [this](glm::vec2 w) { return screen(w); };
    }
}

glm::vec2 Game::screen(glm::vec2 world) {
    eng::Camera* cam = eng::Camera::main(*engine);
    return cam ? cam->worldToScreen(glm::vec3(world, 0.0f)) : world;
}

void Game::frame() {
    if (script) script->feed(*engine);
    engine->runFrame();
}

}  // namespace bench
