#pragma once
// A facade built from its template on an engine with a preferences store and a recording host.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdEmpty.h"
#include "platform/core/Registry.h"
#include "platform/host/HostBridge.h"
#include "platform/host/RecordingHost.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace test {

class FacadeFixture : public ::testing::Test {
  protected:
    std::filesystem::path prefsFile = testFile(".prefs");
    eng::Engine engine{quietConfig()};
    eng::Preferences* prefs = nullptr;
    RecordingHost* host = nullptr;

    FacadeFixture() {
        AdEmpty::platform = AdEmpty::platformName::VIVO;  // a static: reset between tests
        registerAdEmpty(engine.registry());
        std::filesystem::remove(prefsFile);
        prefs = &engine.addService(std::make_unique<eng::Preferences>(engine, prefsFile));
    }
    ~FacadeFixture() override { std::filesystem::remove(prefsFile); }

    /// A recording host offering the given "platformName" (empty: absent).
    void installHost(eng::RunningPlatform platform = eng::RunningPlatform::Android,
                     const std::string& store = "") {
        auto owned = std::make_unique<RecordingHost>(&engine.log());
        host = owned.get();
        if (!store.empty()) host->texts["platformName"] = store;
        eng::HostBridge::install(engine, std::move(owned), platform);
    }

    /// A facade from assets/templates/AdEmpty.json with the given settings.
    AdEmpty& makeFacade(nlohmann::json settings = nlohmann::json::object()) {
        settings["type"] = "AdEmpty";
        nlohmann::json entry = {{"template", "AdEmpty"}, {"components", {settings}}};
        eng::Object& o = engine.scenes().buildHeld(entry, nullptr, "test facade");
        engine.activate(o);
        return *o.get<AdEmpty>();
    }

    std::string dialogText(AdEmpty& f) { return f.DialogText().get<eng::UiLabel>()->text; }
    /// Clicks a button of one of the facade's dialogs through the toolkit.
    void click(AdEmpty& f, const std::string& path) {
        f.object().findChild("CustomCanvas/Panel/" + path)->get<eng::UiButton>()->invokeClick();
    }
    float timeScale() { return engine.time().timeScale(); }
    std::vector<std::string> calls() { return host ? host->methods() : std::vector<std::string>{}; }
};

}  // namespace test
