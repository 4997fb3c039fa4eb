// Names that come from data (a level button's scene, a template a scene file or a component
// asks for) can reach only what the build list and the assets folder hold.
#include <gtest/gtest.h>

#include "GameProcess.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/scene/SceneLoader.h"
#include "progress/SceneLink.h"

namespace reliability {
namespace {

TEST(LevelButton, ANameOutsideTheBuildListLoadsNothingAndIsLogged) {
    eng::EngineConfig c;  // the game's own assets and build list
    c.echoLog = false;
    eng::Engine e(c);
    registerGameTypes(e.registry());
    e.scenes().loadBuildList();
    ASSERT_GE(e.scenes().indexOf("2"), 0);
    TempDir t("level-button");
    std::ofstream(t.path / "menu.json")
        << R"({"name":"Menu","objects":[{"name":"Button","components":[{"type":"SceneLink"}]}]})";
    e.scenes().loadFileNow(t.path / "menu.json");
    auto& link = *e.find("Button")->get<SceneLink>();

    // Names close to real ones: a file name, a path to a scene file, another case, spaces.
    for (const char* name : {"NoSuchLevel", "1.json", "../scenes/1", "scenes/1", "./1", " 1", "",
                             "LEVELMENU", "/work/assets/scenes/1", "1\n", "0x1"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        e.log().clearEntries();
        link.sceneName = name;
        link.Open();
        e.runFrame();
        EXPECT_EQ(e.scenes().activeName(), "Menu");
        EXPECT_FALSE(e.scenes().loadPending());
        EXPECT_TRUE(e.log().contains("\"" + std::string(name) + "\" is not in the build list"));
    }
    link.sceneName = "2";  // and a real level does load
    link.Open();
    e.runFrame();
    EXPECT_EQ(e.scenes().activeName(), "2");
}

// A folder outside the assets holds a template that would show itself if it were ever read.
struct Escape : ::testing::Test {
    TempDir t{"escape"};
    fs::path assets = t.path / "assets";
    eng::Engine e{[this] {
        fs::create_directories(assets / "templates" / "ok");
        fs::create_directories(assets / "resources");
        fs::create_directories(t.path / "outside");
        const char* leak = R"({"kind":"template","object":{"name":"Leaked"}})";
        std::ofstream(t.path / "outside" / "Leak.json") << leak;
        std::ofstream(t.path / "Leak.json") << leak;
        std::ofstream(assets / "templates" / "ok" / "Fine.json")
            << R"({"kind":"template","object":{"name":"Fine"}})";
        fs::create_directory_symlink(t.path / "outside", assets / "templates" / "linked");
        fs::create_directory_symlink("../../outside", assets / "resources" / "up");
        eng::EngineConfig c;
        c.assetsDir = assets;
        c.echoLog = false;
        return c;
    }()};
    // What a scene, a template or a component might name to get out.
    std::vector<std::string> names() const {
        return {"../../outside/Leak",
                "../../Leak",
                "ok/../../../outside/Leak",
                "linked/Leak",
                "up/Leak",
                (t.path / "outside" / "Leak").string(),
                "ok\\..\\..\\..\\outside\\Leak",
                std::string("ok/Fine\0/../../../outside/Leak", 31)};
    }
};

TEST_F(Escape, TemplatesNamedInASceneStayInsideTheAssets) {
    for (const std::string& name : names()) {
        SCOPED_TRACE(name);
        nlohmann::json scene = {
            {"name", "S"},
            {"objects", {{{"name", "Holder"}, {"children", {{{"template", name}}}}}}}};
        std::ofstream(t.path / "s.json") << scene.dump();
        try {
            e.scenes().loadFileNow(t.path / "s.json");
            ADD_FAILURE() << "loaded";
        } catch (const eng::DataError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find((t.path / "s.json").string()), std::string::npos) << what;
            EXPECT_NE(what.find("/Holder"), std::string::npos) << what;
            EXPECT_NE(what.find("template"), std::string::npos) << what;
        }
        EXPECT_EQ(e.find("Leaked"), nullptr);
    }
}

TEST_F(Escape, TemplatesAskedForAtRunTimeStayInsideTheAssets) {
    for (const std::string& name : names()) {
        SCOPED_TRACE(name);
        EXPECT_THROW(e.scenes().instantiate(name), eng::MissingObjectError);
        EXPECT_EQ(e.find("Leaked"), nullptr);
    }
    EXPECT_NO_THROW(e.scenes().instantiate("ok/Fine")) << "the folder itself works";
}

}  // namespace
}  // namespace reliability
