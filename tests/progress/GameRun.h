#pragma once
// The real game headless: the build's assets and scene list, a preferences store in a temporary
// file, booting through the boot scene into a chosen scene, the pointer fed in world units.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdEmpty.h"
#include "game/GameTypes.h"
#include "platform/automation/Script.h"
#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"
#include "platform/host/RecordingHost.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "progress/HintManager.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace flow_test {

class GameRun {
  public:
    /// Boots and runs until `scene` (a build index) has loaded and started. With `freshStore`
    /// false the store another run of the same tag kept (`keepStore`) is opened again.
    explicit GameRun(int scene, const std::string& tag = "run", bool freshStore = true) {
        prefsFile = test::testFile("." + tag + ".prefs");
        if (freshStore) std::filesystem::remove(prefsFile);
        // Statics outlive an engine: start every run as a fresh process would.
        AdEmpty::platform = AdEmpty::platformName::VIVO;
        engine = test::quietEngine({.types = registerGameTypes});
        prefs = &engine->addService(std::make_unique<eng::Preferences>(*engine, prefsFile));
        auto recording = std::make_unique<test::RecordingHost>(&engine->log());
        host = recording.get();
        eng::HostBridge::install(*engine, std::move(recording), eng::RunningPlatform::Android);
        auto& scenes = engine->scenes();
        scenes.loadBuildList();
        if (scene != 0) scenes.setStartScene(scene);
        scenes.loadNow(0);
        for (int i = 0; i < 600 && scenes.activeIndex() != scene; ++i)
            engine->runFrame();
        engine->runFrame();  // the scene's start steps
    }
    ~GameRun() {
        engine.reset();
        if (!keepStore) std::filesystem::remove(prefsFile);
    }
    eng::Engine& e() { return *engine; }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    /// Feeds a script line by line as the app does (frames counted from now); afterFrame, when
    /// given, runs after each frame.
    void play(eng::Script& script, int frames, const std::function<void()>& afterFrame = {}) {
        script.worldToScreen = [this](glm::vec2 w) {
            eng::Camera* cam = eng::Camera::main(*engine);
            return cam ? cam->worldToScreen(glm::vec3(w, 0.0f)) : w;
        };
        for (int i = 0; i < frames; ++i) {
            script.feed(*engine);
            engine->runFrame();
            if (afterFrame) afterFrame();
        }
    }
    eng::Object& at(const std::string& path) {
        eng::Object* o = nullptr;
        const auto slash = path.find('/', 1);
        for (eng::Object* r : engine->roots())
            if (r->name() == path.substr(1, slash - 1)) {
                o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
                if (o) break;
            }
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& comp(const std::string& path) {
        T* t = at(path).get<T>();
        if (!t) throw std::runtime_error("no such component on " + path);
        return *t;
    }

    std::filesystem::path prefsFile;
    bool keepStore = false;
    std::unique_ptr<eng::Engine> engine;
    eng::Preferences* prefs = nullptr;
    test::RecordingHost* host = nullptr;

    int calls(const std::string& method) const {
        int n = 0;
        for (auto& c : host->calls)
            n += c.method == method;
        return n;
    }
};

}  // namespace flow_test
