#pragma once
// A level fixture driven headless: the game's types, the real assets (particle template, layers),
// the pointer fed in world units through the main camera, time through runFrame().
#include <filesystem>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"

namespace level_test {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(BRIMFUL_TEST_SCENES) / "level" / name;
}

class Level {
  public:
    explicit Level(const std::string& scene = "road.json") {
        engine = test::quietEngine({.types = registerGameTypes});
        if (!scene.empty()) engine->scenes().loadFileNow(fixture(scene));
    }
    eng::Engine& e() { return *engine; }

    glm::vec2 screen(glm::vec2 world) {
        eng::Camera* cam = eng::Camera::main(*engine);
        return cam ? cam->worldToScreen(glm::vec3(world, 0.0f)) : world;
    }
    /// Each feeds the next frame and runs it.
    void down(glm::vec2 world) {
        engine->input().feedPointerDown(screen(world));
        frame();
    }
    void move(glm::vec2 world) {
        engine->input().feedPointerMove(screen(world));
        frame();
    }
    void up() {
        engine->input().feedPointerUp();
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    /// Press at the first point, one frame per further point, release.
    void stroke(std::initializer_list<glm::vec2> points) {
        bool first = true;
        for (glm::vec2 p : points) {
            if (first)
                down(p);
            else
                move(p);
            first = false;
        }
        up();
    }
    /// By path from a root, inactive objects included ("Canvas/Star3").
    eng::Object& at(const std::string& path) {
        const auto slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (eng::Object* r : engine->roots()) {
            if (r->name() != root) continue;
            eng::Object* o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
            if (o) return *o;
        }
        throw std::runtime_error("no object " + path);
    }
    template <class T>
    T& comp(const std::string& path) {
        T* t = at(path).get<T>();
        if (!t) throw std::runtime_error("no such component on " + path);
        return *t;
    }
    int countNamed(const std::string& name) {
        int n = 0;
        for (eng::Object* o : engine->allObjects())
            if (!o->destroyRequested() && o->name() == name) ++n;
        return n;
    }

    std::unique_ptr<eng::Engine> engine;
};

}  // namespace level_test
