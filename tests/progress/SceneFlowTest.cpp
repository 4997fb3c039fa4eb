// Scene flow: camera fitting by screen shape, where the hint counter is refreshed, and what the
// navigation buttons load and request.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/AdEmpty.h"
#include "game/GameTypes.h"
#include "platform/host/HostBridge.h"
#include "platform/host/RecordingHost.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "progress/ButtonManager.h"
#include "progress/CameraController.h"
#include "progress/HintManager.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace {

namespace fs = std::filesystem;

// BRIMFUL_TEST_SCENES is set at compile time and names the folder of the tests' own scene files.
fs::path fixture(const std::string& name) {
    return fs::path(BRIMFUL_TEST_SCENES) / "progress" / name;
}

// An engine on the real assets, a preferences store and a hint manager of its own.
struct Flow {
    fs::path prefsFile;
    std::unique_ptr<eng::Engine> engine;
    test::RecordingHost* host = nullptr;
    HintManager* hints = nullptr;

    // The old preferences file goes first, so each Flow starts with nothing saved. The store and
    // the host are in place before HintManager and AdEmpty are added. Tests that write their own
    // scenes pass `assets`; the others leave it empty.
    explicit Flow(int w = 540, int h = 960, fs::path assets = {}) {
        prefsFile = test::testFile(".prefs");
        fs::remove(prefsFile);
        AdEmpty::platform = AdEmpty::platformName::VIVO;
        engine = test::quietEngine(
            {.assetsDir = assets, .width = w, .height = h, .types = registerGameTypes});
        engine->addService(std::make_unique<eng::Preferences>(*engine, prefsFile));
        auto rec = std::make_unique<test::RecordingHost>();
        host = rec.get();
        eng::HostBridge::install(*engine, std::move(rec), eng::RunningPlatform::Android);
        eng::Object& keep = engine->createObject("HintManager");
        // Without this the first scene load would remove the object, and with it the hint manager
        // that `hints` points to.
        keep.keepAcrossLoads();
        hints = &keep.add<HintManager>();
        // Two distinct names let a test tell from the icon's sprite which one was chosen.
        hints->emptyglass = "empty.svg";
        hints->happyglass = "happy.svg";
        keep.add<AdEmpty>();
    }
    // The engine owns the store, so it is destroyed before the store's file is deleted.
    ~Flow() {
        engine.reset();
        fs::remove(prefsFile);
    }
    // Each comparison adds 0 or 1. The count covers the host's whole life, so tests that look at
    // one step take the difference from an earlier count.
    int calls(const std::string& method) const {
        int n = 0;
        for (auto& c : host->calls)
            n += c.method == method;
        return n;
    }
};

// Rows are chosen by height over width to two decimals, not by pixel size: 1080 x 1920, 1440 x
// 2560 and 540 x 960 all give 1.78 and share one result. 1080 x 2400 gives 2.22, which has no
// entry, so the size is 5 and the background keeps its scale.
TEST(CameraFit, ScreenShapesGiveTheTableSizeAndBackgroundScale) {
    const struct {
        int w, h;
        float size, bgX, bgY;  // bgX 0: the scene's own background scale
    } cases[] = {
        {1080, 1920, 5.3f, 1.15f, 1.1f},  {1440, 2560, 5.3f, 1.15f, 1.1f},
        {1080, 2340, 6.35f, 1.15f, 1.3f}, {1080, 2400, 5.0f, 0, 0},
        {1920, 1080, 5.0f, 0, 0},         {1024, 1280, 4.75f, 1.35f, 1.0f},
        {768, 1024, 4.75f, 1.28f, 1.0f},  {640, 960, 4.75f, 1.15f, 1.0f},
        {1200, 1920, 5.0f, 1.15f, 1.0f},  {600, 1000, 5.35f, 1.15f, 1.1f},
        {1080, 2160, 6.0f, 1.1f, 1.22f},  {1080, 2220, 6.0f, 1.1f, 1.2f},
        {1080, 2280, 6.35f, 1.15f, 1.3f}, {540, 960, 5.3f, 1.15f, 1.1f},
        {800, 900, 5.0f, 0, 0},           {8, 9, 5.0f, 0, 0},  // 1.125: halves go to even, 1.12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // A new engine for each row, so the screen has its shape before the camera's scene loads.
        Flow f(c.w, c.h);
        f.engine->scenes().loadFileNow(fixture("camera.json"));
        f.engine->runFrame();
        eng::Object* cam = f.engine->find("Main Camera");
        ASSERT_TRUE(cam);
        EXPECT_FLOAT_EQ(cam->get<eng::Camera>()->orthographicSize, c.size);
        EXPECT_EQ(cam->get<CameraController>()->Bg.get(), &cam->child(0));
        // (2, 3, 1) is the scale the background has in camera.json, expected back untouched where
        // the row's bgX is 0.
        const glm::vec3 want = c.bgX ? glm::vec3(c.bgX, c.bgY, 1.0f) : glm::vec3(2, 3, 1);
        EXPECT_EQ(cam->child(0).localScale(), want);
    }
}

TEST(CameraFit, TheHintCounterIsRefreshedEverywhereButTheLevelMap) {
    for (const char* file : {"camera.json", "levelmenu.json"}) {
        SCOPED_TRACE(file);
        const bool map = std::string(file) == "levelmenu.json";
        Flow f;
        // Written before the load, because the counter is refreshed as the scene comes up. Zero
        // also selects the `emptyglass` sprite.
        f.engine->service<eng::Preferences>().setInt("_Hint", 0);
        f.engine->scenes().loadFileNow(fixture(file));
        f.engine->runFrame();
        auto* label = f.engine->find("HintText")->get<eng::UiLabel>();
        auto* icon = f.engine->find("HintIcon")->get<eng::UiImage>();
        // "scene" and "scene.svg" are what the map's file itself holds, so finding them unchanged
        // shows that nothing was written there.
        EXPECT_EQ(label->text, map ? "scene" : "提示 : 0");
        EXPECT_EQ(icon->sprite, map ? "scene.svg" : "empty.svg");
        // On the map the manager must not even take hold of the label and icon, so both references
        // stay null.
        EXPECT_EQ(f.hints->HintText.get(), map ? nullptr : label);
        EXPECT_EQ(f.hints->hintIcon.get(), map ? nullptr : icon);
    }
}

// A build list whose scenes hold a navigation button and nothing else.
fs::path navigationAssets() {
    // One folder per test: tests run side by side, and a file rewritten under another test's
    // load reads as truncated.
    fs::path dir = test::testFile("-flow_nav_assets");
    fs::create_directories(dir / "scenes");
    // The position in this list is the build index the tests use: Boot is 0, MainMenu 1, LevelMenu
    // 2, level n is n + 2 (level 5 is 7), and Editor is 9. Reordering it breaks the indices in the
    // tests below.
    const std::vector<std::string> names = {"Boot", "MainMenu", "LevelMenu", "1", "2",
                                            "3",    "4",        "5",         "6", "Editor"};
    nlohmann::json list = {{"scenes", names}};
    std::ofstream(dir / "scenes" / "build.json") << list.dump();
    for (const auto& n : names) {
        nlohmann::json scene = {
            {"name", n},
            {"objects",
             {{{"name", "Panel"},
               {"children",
                {{{"name", "Button"}, {"components", {{{"type", "ButtonManager"}}}}}}}}}}};
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a scene load can read it.
        std::ofstream(dir / "scenes" / (n + ".json")) << scene.dump();
    }
    return dir;
}

// Member order matters: `assets` writes the files that `f` is given, and `scenes` refers into the
// engine `f` owns.
struct Navigation : ::testing::Test {
    fs::path assets = navigationAssets();
    Flow f{540, 960, assets};
    eng::SceneLoader& scenes = f.engine->scenes();
    // Loading by index or name needs the list from build.json, so it is read before each test
    // body.
    void SetUp() override { scenes.loadBuildList(); }
    // Looked up on each call, because a scene load replaces the button with a new one.
    ButtonManager& button() { return *f.engine->find("/Panel/Button")->get<ButtonManager>(); }
    // Handlers only ask for a scene; the frame that follows carries out the load, so results are
    // checked after it.
    void press(void (ButtonManager::*handler)()) {
        (button().*handler)();
        f.engine->runFrame();
    }
};

TEST_F(Navigation, ButtonsLoadTheirScenesAndOnlyTheMenuButtonsAskForANativeAd) {
    // `from` and `toIndex` are build indices, and `natives` is how many native ads the press may
    // add. Level 5 (7) steps to 8, level 6. From 8 the next index would be 9, the Editor, so the
    // map is expected instead.
    const struct {
        const char* name;
        void (ButtonManager::*handler)();
        int from;
        std::string toName;
        int toIndex;
        int natives;
    } cases[] = {
        {"NextLevel in level 5", &ButtonManager::NextLevel, 7, "6", 8, 0},
        // The scenes listed after the levels are not levels.
        {"NextLevel in the last level", &ButtonManager::NextLevel, 8, "LevelMenu", 2, 0},
        {"NextLevel in the map", &ButtonManager::NextLevel, 2, "1", 3, 0},
        {"Reload in level 5", &ButtonManager::Reload, 7, "5", 7, 1},
        {"Home", &ButtonManager::Home, 7, "MainMenu", 1, 1},
        {"Play", &ButtonManager::Play, 1, "LevelMenu", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scenes.loadNow(c.from);
        // One Flow serves all rows and its counts keep growing, so each row compares with the
        // values just before its press.
        const int before = f.calls("ADShowNative"), loads = scenes.loadCount();
        press(c.handler);
        EXPECT_EQ(scenes.activeName(), c.toName);
        EXPECT_EQ(scenes.activeIndex(), c.toIndex);
        // Exactly one load: a handler that asked twice would fail here even if it ended in the
        // right scene.
        EXPECT_EQ(scenes.loadCount(), loads + 1);
        EXPECT_EQ(f.calls("ADShowNative") - before, c.natives);
        // A total, not a difference: no row may ever ask for this kind of advertisement.
        EXPECT_EQ(f.calls("ADShowChaPing"), 0);
    }
}

TEST_F(Navigation, ReloadGoesByTheSceneNameNotItsIndex) {
    // The same scene "5" run from a file outside the build list (index −1): only its name leads
    // back into the list.
    fs::path file = assets / "scenes" / "5.json";
    scenes.loadFileNow(file);
    // Makes sure the scene really runs outside the list; otherwise a reload by index would pass as
    // well.
    ASSERT_EQ(scenes.activeIndex(), -1);
    press(&ButtonManager::Reload);
    EXPECT_EQ(scenes.activeName(), "5");
    EXPECT_EQ(scenes.activeIndex(), 7);
}

TEST_F(Navigation, ReloadOfAFileWhoseNameIsNotListedLoadsTheFileAgain) {
    fs::path file = test::testFile("-mine.json");
    std::ofstream(file) << R"({"name": "我的", "objects": [{"name": "Panel"}]})";
    scenes.loadFileNow(file);
    const int loads = scenes.loadCount();
    // Made by hand, since the file holds only an empty Panel. It is not kept across loads, so a
    // real reload must remove it.
    eng::Object& o = f.engine->createObject("Button");
    o.add<ButtonManager>().Reload();
    f.engine->runFrame();
    EXPECT_EQ(scenes.loadCount(), loads + 1);
    EXPECT_EQ(scenes.activeName(), "我的");
    EXPECT_EQ(scenes.activeIndex(), -1);
    // With no listed name to go by, the path of the running file is what leads back to it.
    EXPECT_EQ(scenes.activeFile(), file);
    EXPECT_EQ(f.engine->find("Button"), nullptr);  // the scene was built anew
}

TEST_F(Navigation, OpenLoadsTheNamedSceneWithoutAnAdvertisement) {
    scenes.loadNow(1);
    const int natives = f.calls("ADShowNative");
    button().Open("Editor");
    f.engine->runFrame();
    EXPECT_EQ(scenes.activeName(), "Editor");
    // The button now belongs to the Editor scene. An unlisted name must leave that scene running
    // and only log a message.
    button().Open("Nowhere");
    f.engine->runFrame();
    EXPECT_EQ(scenes.activeName(), "Editor");
    EXPECT_TRUE(
        f.engine->log().contains("scene \"Nowhere\" is not in the build list; nothing loaded"));
    EXPECT_EQ(f.calls("ADShowNative"), natives);
}

// The index here is -1, so simply adding one would give 0 and load Boot; the handler has to notice
// this and stay where it is.
TEST_F(Navigation, NextLevelOutsideTheBuildListLoadsNothing) {
    scenes.loadFileNow(fixture("camera.json"));
    eng::Object& o = f.engine->createObject("Button");
    o.add<ButtonManager>().NextLevel();
    f.engine->runFrame();
    EXPECT_EQ(scenes.activeName(), "camera");
    EXPECT_TRUE(f.engine->log().contains(
        "NextLevel: scene \"camera\" is not in the build list; nothing loaded"));
}

TEST_F(Navigation, CloseHidesThePanelTheButtonSitsIn) {
    scenes.loadNow(3);
    // Held before the press, because a search by path may not find the panel once it is inactive.
    // Close loads no scene, so the pointer stays valid.
    eng::Object* panel = f.engine->find("Panel");
    press(&ButtonManager::Close);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->child(0).activeSelf());  // the button itself is hidden with its panel
    EXPECT_FALSE(panel->child(0).activeInHierarchy());
}

}  // namespace
