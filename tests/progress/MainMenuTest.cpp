// The main menu as the game shows it: the boot scene's persistent facade and privacy module,
// then the "MainMenu" scene, driven by clicks through the UI event system and drawn headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ads/AdEmpty.h"
#include "ads/ExtraInfoModule.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"
#include "platform/host/RecordingHost.h"
#include "platform/render/RenderService.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "progress/ShakeUI.h"
#include "progress/Toast.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace {

namespace fs = std::filesystem;

// Nothing is usable until a test calls open(): there is no SetUp, and the three raw pointers stay
// null until then. They only borrow objects made for the engine, so they must not be used once the
// engine is gone.
class MainMenuTest : public ::testing::Test {
  protected:
    // A non-empty `store` becomes the host's "platformName" text, and an empty one leaves the
    // host's texts as they are. Host, renderer and UI events are installed before the scenes load,
    // so the menu starts with all of them in place.
    void open(const std::string& store = "") {
        engine = test::quietEngine({.width = 540, .height = 960});
        AdEmpty::platform = AdEmpty::platformName::VIVO;
        registerGameTypes(engine->registry());
        auto owned = std::make_unique<test::RecordingHost>(&engine->log());
        // Taken before the move below empties `owned`; tests use it to read the calls the host
        // recorded.
        host = owned.get();
        if (!store.empty()) host->texts["platformName"] = store;
        eng::HostBridge::install(*engine, std::move(owned), eng::RunningPlatform::Android);
        render = &eng::RenderService::install(*engine, eng::RenderMode::Headless);
        ui = &eng::UiEvents::of(*engine);
        ui->connect(*render);
        // What the boot scene leaves behind.
        engine->scenes().instantiate("AdEmpty");
        engine->scenes().instantiate("ExtraInfoModule");
        engine->scenes().loadFileNow(engine->assetsDir() / "scenes" / "MainMenu.json");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    // The frame after the click lets the game act on it, so a check on the next line sees the
    // result.
    void click(const char* path) {
        ui->click(path);
        frames(1);
    }
    // Throws with the path in the message instead of returning null, so a wrong path stops the
    // test at its cause. Objects that may be hidden are reached with findChild from an active
    // parent.
    eng::Object& at(const char* path) {
        eng::Object* o = engine->find(path);
        if (!o) throw eng::MissingObjectError(std::string("test: no active object ") + path);
        return *o;
    }
    // Goes through findChild because the toast is inactive until something is announced.
    std::string toastText() {
        return at("/Canvas").findChild("Toast/Text")->get<eng::UiLabel>()->text;
    }

    std::unique_ptr<eng::Engine> engine;
    test::RecordingHost* host = nullptr;
    eng::RenderService* render = nullptr;
    eng::UiEvents* ui = nullptr;
};

TEST_F(MainMenuTest, OpensWithTitleAndShakingPlayButtonThenEveryButtonDoesItsJob) {
    open();
    EXPECT_EQ(at("/Canvas/Title").get<eng::UiLabel>()->text, "杯满满");
    auto& play = *at("/Canvas/PlayButton").get<eng::UiRect>();
    // Taken from ShakeUI and not from the rectangle, because the shake moves the rectangle away
    // from its resting place.
    const glm::vec2 home = at("/Canvas/PlayButton").get<ShakeUI>()->originalPosition;
    EXPECT_EQ(home, glm::vec2(0, -330));
    frames(2);
    EXPECT_NE(play.anchoredPosition(), home);  // shaking as the menu opens
    // With the two frames above, 42 frames have run, by which time the shake must be over and the
    // button exactly back at (0, -330).
    frames(40);
    EXPECT_EQ(play.anchoredPosition(), home);
    EXPECT_EQ(at("/Canvas").findChild("HealthAdvice")->activeSelf(), false);  // not an OPPO build
    EXPECT_FALSE(at("/Canvas").findChild("Toast")->activeSelf());
    EXPECT_TRUE(render->saveScreenshot(test::testFile("-main-menu.png")));

    // The privacy information list, then a document.
    click("/Canvas/PrivacyInfoButton");
    // The instance comes from the "ExtraInfoModule" that open() instantiated before the menu
    // scene.
    ExtraInfoModule& module = *ExtraInfoModule::Instance();
    eng::Object& list = *module.object().findChild("ExtraInfoPanel");
    eng::Object& text = *module.object().findChild("ShowInfoPanel");
    ASSERT_TRUE(list.activeSelf());
    EXPECT_TRUE(render->saveScreenshot(test::testFile("-privacy-list-panel.png")));
    click("/ExtraInfoModule/ExtraInfoPanel/btnPersonalInfo");
    ASSERT_TRUE(text.activeSelf());
    EXPECT_NE(module.txtContent->text.find("个人信息收集清单"), std::string::npos);
    EXPECT_TRUE(render->saveScreenshot(test::testFile("-privacy-text-panel.png")));
    click("/ExtraInfoModule/ShowInfoPanel/btnClose");
    // Closing the document leads back to the list, so the list needs a close of its own.
    EXPECT_TRUE(list.activeSelf());
    click("/ExtraInfoModule/ExtraInfoPanel/btnClose");
    EXPECT_FALSE(list.activeSelf());

    // The host's own privacy policy, with a toast while it opens.
    click("/Canvas/PrivacyPolicyButton");
    // Compares the last recorded call, so any host call made after the policy request would fail
    // this line.
    EXPECT_EQ(host->methods().back(), "YinSiZhengCe");
    EXPECT_TRUE(at("/Canvas").findChild("Toast")->activeSelf());
    EXPECT_EQ(toastText(), "正在打开隐私政策");
    frames(30);
    EXPECT_TRUE(render->saveScreenshot(test::testFile("-main-menu-toast.png")));

    // Play asks for a native advertisement and goes to the level map (absent from this build
    // list, so only asked for).
    click("/Canvas/PlayButton");
    EXPECT_EQ(host->methods().back(), "ADShowNative");
    EXPECT_TRUE(engine->log().contains("scene \"LevelMenu\""));
}

// open() sets AdEmpty::platform to VIVO here too, so the badge has to follow the host's
// "platformName" text and not that static.
TEST_F(MainMenuTest, OppoBuildShowsTheHealthAdviceBadge) {
    open("OPPO");
    frames(2);
    ASSERT_TRUE(at("/Canvas").findChild("HealthAdvice")->activeSelf());
    click("/Canvas/HealthAdvice");
    EXPECT_NE(toastText().find("适度游戏益脑"), std::string::npos);
    frames(30);
    EXPECT_TRUE(render->saveScreenshot(test::testFile("-main-menu-oppo.png")));
}

}  // namespace
