// Names that come from data (a level button's scene, a template a scene file or a component
// asks for) can reach only what the build list and the assets folder hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "GameProcess.h"
#include "game/GameTypes.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderService.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"

namespace reliability {
namespace {

TEST(LevelButton, ANameOutsideTheBuildListLoadsNothingAndIsLogged) {
    eng::Engine e(test::quietConfig());  // the game's own assets and build list
    registerGameTypes(e.registry());
    e.scenes().loadBuildList();
    ASSERT_GE(e.scenes().indexOf("2"), 0);
    TempDir t("level-button");
    std::ofstream(t.path / "menu.json") << R"({"name":"Menu","objects":[{"name":"Button"}]})";
    e.scenes().loadFileNow(t.path / "menu.json");
    // What a level button does with the name it carries.
    auto open = [&](const std::string& name) { e.scenes().load(name); };

    // Names close to real ones: a file name, a path to a scene file, another case, spaces.
    for (const char* name : {"NoSuchLevel", "1.json", "../scenes/1", "scenes/1", "./1", " 1", "",
                             "LEVELMENU", "/work/assets/scenes/1", "1\n", "0x1"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        e.log().clearEntries();
        open(name);
        e.runFrame();
        EXPECT_EQ(e.scenes().activeName(), "Menu");
        EXPECT_FALSE(e.scenes().loadPending());
        EXPECT_TRUE(e.log().contains("\"" + std::string(name) + "\" is not in the build list"));
    }
    open("2");  // and a real level does load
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
        return test::quietConfig({.assetsDir = assets});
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

// A short silent WAV: 8-bit mono, 8 kHz, 800 samples (0.1 s).
std::string wav() {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const std::uint32_t n = 800;
    return "RIFF" + u32(36 + n) + "WAVEfmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) +
           u32(8000) + u32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + u32(n) +
           std::string(n, char(0x80));
}

// Pictures and sounds are named by scene and template fields; a path that is absolute or runs
// through a link to outside is the same escape as "..".
TEST_F(Escape, PicturesAndSoundsStayInsideTheAssets) {
    // Any picture will do; one of the game's own.
    fs::copy_file(fs::path(BRIMFUL_TEST_ASSETS).parent_path().parent_path() / "assets" / "sprites" /
                      "level" / "wall.svg",
                  assets / "ok.svg");
    fs::copy_file(assets / "ok.svg", t.path / "outside" / "pic.svg");
    std::ofstream(assets / "ok.wav", std::ios::binary) << wav();
    std::ofstream(t.path / "outside" / "s.wav", std::ios::binary) << wav();
    fs::create_directory_symlink(t.path / "outside", assets / "out");

    eng::RenderService& render = eng::RenderService::install(e, eng::RenderMode::Headless);
    eng::AudioService& audio = eng::AudioService::install(e, false);
    EXPECT_TRUE(render.painter().loadTexture("ok.svg")->loaded());
    EXPECT_GT(audio.clipSeconds("ok.wav"), 0.0f);
    for (const std::string& name :
         {(t.path / "outside" / "pic.svg").string(), std::string("out/pic.svg")}) {
        SCOPED_TRACE(name);
        e.log().clearEntries();
        EXPECT_FALSE(render.painter().loadTexture(name)->loaded());
        EXPECT_TRUE(e.log().contains("leaves the assets folder"));
    }
    for (const std::string& name :
         {(t.path / "outside" / "s.wav").string(), std::string("out/s.wav")}) {
        SCOPED_TRACE(name);
        e.log().clearEntries();
        EXPECT_EQ(audio.clipSeconds(name), 0.0f);
        EXPECT_TRUE(e.log().contains("leaves the assets folder"));
    }
}

// Scene files of the build list are found by their entries; a label's font is a path field.
TEST_F(Escape, BuildListScenesAndFontsStayInsideTheAssets) {
    fs::create_directories(assets / "scenes");
    const char* leak = R"({"name":"Leak","objects":[{"name":"Leaked"}]})";
    std::ofstream(t.path / "outside" / "scene.json") << leak;
    std::ofstream(assets / "scenes" / "A.json") << R"({"name":"A","objects":[{"name":"Here"}]})";
    fs::create_symlink(t.path / "outside" / "scene.json", assets / "scenes" / "Linked.json");
    std::ofstream(assets / "scenes" / "build.json")
        << R"({"scenes":["A",{"name":"Up","file":"../../outside/scene.json"},"Linked"]})";
    e.scenes().loadBuildList();
    // The bad entry keeps its place, so the others keep their indices.
    ASSERT_EQ(e.scenes().buildList(), (std::vector<std::string>{"A", "Up", "Linked"}));
    EXPECT_TRUE(e.log().contains("scenes[1]"));
    e.scenes().loadNow(0);
    EXPECT_NE(e.find("Here"), nullptr);
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        try {
            e.scenes().loadNow(index);
            ADD_FAILURE() << "loaded";
        } catch (const eng::DataError& err) {
            EXPECT_NE(std::string(err.what()).find("the scenes folder"), std::string::npos)
                << err.what();
        }
        EXPECT_EQ(e.find("Leaked"), nullptr);
        EXPECT_NE(e.find("Here"), nullptr) << "the scene before stays";
    }

    std::ofstream(t.path / "outside" / "f.ttf") << "no font either";
    fs::create_directory_symlink(t.path / "outside", assets / "out");
    eng::RenderService& render = eng::RenderService::install(e, eng::RenderMode::Headless);
    for (const std::string& font :
         {std::string("/etc/passwd"), std::string("../outside/f.ttf"), std::string("out/f.ttf")}) {
        SCOPED_TRACE(font);
        e.log().clearEntries();
        eng::TextStyle style;
        style.sizePx = 20;
        style.fontFile = font;
        const glm::vec2 size = render.painter().measureText(style, "abc");
        EXPECT_TRUE(e.log().contains("font \"" + font + "\": path leaves the assets folder"));
        EXPECT_GT(size.x, 0.0f) << "drawn with the default font";
    }
}

// A folder or a FIFO given as a scene file is refused at once, naming it.
TEST_F(Escape, ASceneFileThatIsNoRegularFileIsRefused) {
    fs::create_directories(t.path / "folder.json");
    ASSERT_EQ(::mkfifo((t.path / "fifo.json").c_str(), 0600), 0);
    for (const char* name : {"folder.json", "fifo.json"}) {
        SCOPED_TRACE(name);
        try {
            e.scenes().loadFileNow(t.path / name);
            ADD_FAILURE() << "loaded";
        } catch (const eng::DataError& err) {
            EXPECT_NE(std::string(err.what()).find((t.path / name).string()), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace reliability
