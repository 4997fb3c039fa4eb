#pragma once
// The feedback fixture scene (a toast, two shaken elements, a camera with a sound) on a
// headless engine with the game's types and the game's assets (for the shake sound).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"

namespace test {

class FeedbackFixture : public ::testing::Test {
  protected:
    std::unique_ptr<eng::Engine> engine = quietEngine();

    void SetUp() override {
        registerGameTypes(engine->registry());
        engine->scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) / "progress" /
                                     "feedback.json");
        engine->runFrame();  // start steps
    }

    eng::Object& at(const char* path) {
        eng::Object* o = nullptr;
        for (eng::Object* candidate : engine->allObjects())
            if (candidate->path() == path) o = candidate;
        if (!o) throw eng::MissingObjectError(std::string("test: no object ") + path);
        return *o;
    }
    double now() const { return engine->time().timePrecise(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
};

}  // namespace test
