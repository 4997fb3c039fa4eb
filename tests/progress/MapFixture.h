#pragma once
// A small level map built in code: a canvas with a grid of level buttons made from the map's
// button template, optionally the chest module with both panels and the ad facade; a
// preferences store in a temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/AdEmpty.h"
#include "ads/admodule/AdModuleManager.h"
#include "ads/admodule/ChestPanel.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progress/LevelCounter.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace map_test {

class MapFixture : public ::testing::Test {
  protected:
    std::filesystem::path prefsFile = test::testFile(".map.prefs");
    std::unique_ptr<eng::Engine> engine;
    eng::Preferences* prefs = nullptr;

    MapFixture() {
        std::filesystem::remove(prefsFile);
        restart();
    }
    ~MapFixture() override {
        engine.reset();
        std::filesystem::remove(prefsFile);
    }

    /// A new engine on the same store, as a new run of the game.
    void restart(test::QuietOptions o = {}) {
        engine.reset();
        AdEmpty::platform = AdEmpty::platformName::VIVO;
        o.types = registerGameTypes;
        engine = test::quietEngine(o);
        prefs = &engine->addService(std::make_unique<eng::Preferences>(*engine, prefsFile));
    }

    eng::Object& build(const nlohmann::json& entry) {
        eng::Object& o = engine->scenes().buildHeld(entry, nullptr, "map fixture");
        engine->activate(o);
        return o;
    }

    /// A canvas with a grid of `levels` buttons named 1, 2, … (no chest module).
    eng::Object& buildGrid(int levels) {
        nlohmann::json buttons = nlohmann::json::array();
        for (int i = 1; i <= levels; ++i)
            buttons.push_back({{"template", "map/LevelButton"}, {"name", std::to_string(i)}});
        build({{"name", "Canvas"},
               {"components", {{{"type", "UiCanvas"}}}},
               {"children",
                {{{"name", "Grid"},
                  {"components", {{{"type", "UiRect"}}, {{"type", "LevelCounter"}}}},
                  {"children", buttons}}}}});
        return *engine->find("/Canvas/Grid");
    }

    /// The chest module as the map has it: both panels on their own canvas, and the manager.
    Vospar::AdModule::AdModuleManager& buildChest(
        nlohmann::json settings = nlohmann::json::object()) {
        build({{"name", "ChestCanvas"},
               {"components", {{{"type", "UiCanvas"}, {"sortOrder", 10}}}},
               {"children", {{{"template", "ChestPanel_V"}}, {{"template", "ChestPanel_H"}}}}});
        settings["type"] = "AdModuleManager";
        settings["chestPanel_V"] = "/ChestCanvas/ChestPanel_V";
        settings["chestPanel_H"] = "/ChestCanvas/ChestPanel_H";
        eng::Object& m = build({{"name", "AdModuleManager"}, {"components", {settings}}});
        return *m.get<Vospar::AdModule::AdModuleManager>();
    }

    AdEmpty& buildFacade(bool adTag = false) {
        eng::Object& o = build(
            {{"template", "AdEmpty"}, {"components", {{{"type", "AdEmpty"}, {"AdTag", adTag}}}}});
        return *o.get<AdEmpty>();
    }

    Vospar::AdModule::ChestPanel& panel(const char* name) {
        eng::Object* o = nullptr;
        for (eng::Object* r : engine->roots())
            if (r->name() == "ChestCanvas") o = r->findChild(name);
        return *o->get<Vospar::AdModule::ChestPanel>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    /// Runs whole frames for about this many game seconds.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    int pref(const std::string& key, int def = 0) { return prefs->getInt(key, def); }

    // Looks of a level button.
    eng::Object& button(int level) { return engine->find("/Canvas/Grid")->child(level - 1); }
    bool clickable(int level) { return button(level).get<eng::UiButton>()->clickable(); }
    float labelAlpha(int level) { return button(level).child(0).get<eng::UiLabel>()->color.a; }
    /// "110": the first two star icons shown.
    std::string stars(int level) {
        std::string s;
        for (eng::Object* star : button(level).child(1).children())
            s += star->activeSelf() ? '1' : '0';
        return s;
    }
};

}  // namespace map_test
