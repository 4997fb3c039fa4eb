// Import and export on the player's list, as a player does them: the button, a typed path in the
// panel's field, enter or the confirm button; refusals name the file and the reason on screen.
#include "editor/MyLevelsPage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/LevelStore.h"
#include "game/GameTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiTextField.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace fs = std::filesystem;

namespace {

// Plays the level list page in a running engine with simulated clicks, keys and typed text, then
// compares the messages on screen with the files on disk. The page and the fixture's own
// LevelStore meet only in the shared data folder, so what the store lists is what the page really
// saved. Input is fed first and takes effect when a frame runs, which is why the helpers end with
// one. An import may need many frames, because a file that reads as a level is then checked in a
// child process; awaitImport() sees that through.
std::string text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PathPanel : ::testing::Test {
    fs::path data = test::testFile("-data");
    fs::path files = test::testFile("-files");
    // Empty until open() is called; page(), field(), frame() and the input helpers all dereference
    // it.
    std::unique_ptr<eng::Engine> engine;
    LevelStore store{data};

    void SetUp() override {
        fs::remove_all(data);
        fs::remove_all(files);
        fs::create_directories(files);
    }
    void TearDown() override {
        // The engine is destroyed while its folders still exist, so anything it closes or writes
        // on the way down does not meet a removed folder.
        engine.reset();
        fs::remove_all(data);
        fs::remove_all(files);
    }
    void open() {
        engine = test::quietEngine({.dataDir = data, .types = registerGameTypes});
        // indexOf() looks the scene up in the build list, so the list has to be loaded first.
        engine->scenes().loadBuildList();
        engine->scenes().loadNow(engine->scenes().indexOf("MyLevels"));
        frame();
        // The program the page starts for an import's check. It can be set only once the scene is
        // loaded and the page exists, and must be set before the first import.
        page().checkExecutable = BRIMFUL_EXE;
    }
    MyLevelsPage& page() { return *engine->findOfType<MyLevelsPage>(); }
    // Looked up anew on each call and dereferenced unchecked, so the panel has to be open; do not
    // keep the reference past its closing.
    eng::UiTextField& field() {
        return *engine->find("/Canvas/PathPanel/Card/Field")->get<eng::UiTextField>();
    }
    void frame() { engine->runFrame(); }
    void click(const std::string& path) {
        eng::UiEvents::of(*engine).click(path);
        frame();
    }
    /// Erases the field as a held backspace would, then types `t`.
    void typePath(const std::string& t) {
        // One press and one repeat per character erase once more than needed: five characters get
        // six erasures, and the last one meets an empty field.
        engine->input().feedKeyDown(eng::Key::Backspace);
        // The length is read again on each pass, so the loop counts right only because the text
        // stays as it is until the next frame.
        for (std::size_t i = 0; i < eng::UiTextField::length(field().text()); ++i)
            engine->input().feedKeyRepeat(eng::Key::Backspace);
        engine->input().feedKeyUp(eng::Key::Backspace);
        frame();
        engine->input().feedText(t);
        frame();
    }
    void enter() {
        engine->input().feedKeyDown(eng::Key::Return);
        engine->input().feedKeyUp(eng::Key::Return);
        frame();
    }
    /// Frames until the import's check ends (bounded: a stuck child fails, not hangs).
    void awaitImport() {
        // 6000 waits of 10 ms give the check at least a minute before the test gives up.
        for (int i = 0; i < 6000 && page().importing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frame();
        }
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_FALSE(page().importing());
    }
    bool panelOpen() { return engine->find("/Canvas/PathPanel") != nullptr; }
    // Read from disk through the fixture's store, not from the rows the page shows.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& l : store.list())
            out.push_back(l.name);
        return out;
    }
    // A glass and a tap, so the level passes the same reading checks that imports go through.
    void saveLevel(const std::string& name) {
        LevelDoc d;
        d.name = name;
        d.pieces = {makePiece(PieceKind::Glass, {1.5f, -3.85f}),
                    makePiece(PieceKind::WaterTap, {-1.9f, 1.0f})};
        store.save(d);
    }
};

TEST_F(PathPanel, AnImportIsKeptOnlyOnceItLoadsAndPlays) {
    saveLevel("旧的");
    const std::string before = text(store.pathFor("旧的"));
    open();
    click("/Canvas/ImportButton");
    ASSERT_TRUE(panelOpen());
    EXPECT_TRUE(field().focused()) << "the field takes the keyboard at once";

    // A glass and a tap, but a template no game has: it reads as a level and does not load.
    const fs::path broken = files / "broken.json";
    std::ofstream(broken) << R"({"objects": [{"template": "level/Level"},
        {"template": "level/Glass"}, {"template": "level/Tap"}, {"template": "no/such"}]})";
    typePath(broken.string());
    enter();
    // Still importing after the frame that enter() ran: the glass and the tap carry the file past
    // the first reading, so only the check that follows can refuse the unknown template.
    EXPECT_TRUE(page().importing());
    awaitImport();
    // The check works on a copy in the store's folder, yet the message has to name the file the
    // player typed.
    EXPECT_NE(page().panelMessage().find(broken.string()), std::string::npos)
        << page().panelMessage();
    EXPECT_NE(page().panelMessage().find("关卡无法载入"), std::string::npos);
    EXPECT_EQ(names(), std::vector<std::string>{"旧的"});
    EXPECT_FALSE(fs::exists(store.dir() / ".import.json")) << "the check's copy is gone";

    // A good file, from the confirm button: kept under its own name, checked, listed.
    typePath((fs::path(BRIMFUL_TEST_SCENES) / "editor" / "imported.json").string());
    click("/Canvas/PathPanel/Card/Confirm");
    awaitImport();
    EXPECT_FALSE(panelOpen()) << page().panelMessage();
    EXPECT_EQ(names(), (std::vector<std::string>{"借来的", "旧的"}));
    // Either verdict will do here; what counts is that the import's check left its result as the
    // level's mark.
    EXPECT_NE(store.mark("借来的").state, LevelMark::State::Unchecked);
    EXPECT_NE(page().status().find("已导入“借来的”"), std::string::npos) << page().status();
    // Rows are numbered from 1, so a second row means the page has refreshed its list to show both
    // levels.
    ASSERT_NE(engine->find("/Canvas/View/List/Row2"), nullptr);
    EXPECT_EQ(text(store.pathFor("旧的")), before);
}

TEST_F(PathPanel, ImportRefusesWhatIsNoLevelFileAtOnceNamingItAndWhy) {
    fs::create_directories(files / "a folder");
    std::ofstream(files / "bad.json") << "{\"objects\": [";
    std::ofstream(files / "no-glass.json")
        << R"({"objects": [{"template": "level/Level"}, {"template": "level/Tap"}]})";
    ASSERT_EQ(::mkfifo((files / "pipe").c_str(), 0600), 0);  // opening it would block
    // One byte above the limit, the smallest size that must be refused.
    std::ofstream(files / "huge.json") << std::string(kMaxLevelFileBytes + 1, ' ');
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.json", "找不到这个文件"},  {"a folder", "这是文件夹"},
        {"pipe", "这不是普通文件"},          {"bad.json", "不是能读的关卡文件"},
        {"no-glass.json", "关卡里没有杯子"}, {"huge.json", "文件太大"},
    };
    saveLevel("旧的");
    open();
    click("/Canvas/ImportButton");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        typePath((files / c.file).string());
        enter();
        // enter() ran a single frame, so the refusal came at once, without a check being started.
        EXPECT_FALSE(page().importing());
        EXPECT_NE(page().panelMessage().find((files / c.file).string()), std::string::npos)
            << page().panelMessage();
        EXPECT_NE(page().panelMessage().find(c.reason), std::string::npos) << page().panelMessage();
        EXPECT_TRUE(panelOpen()) << "the path can be put right";
    }
    typePath("   ");
    enter();
    EXPECT_EQ(page().panelMessage(), "请输入文件路径");
    // Six bad files and a blank path later, the saved level is still the only one.
    EXPECT_EQ(names(), std::vector<std::string>{"旧的"});
    // Escape closes the panel and gives the keys back to the page.
    engine->input().feedKeyDown(eng::Key::Escape);
    frame();
    EXPECT_FALSE(panelOpen());
}

TEST_F(PathPanel, ExportWritesTheRowsLevelAnywhereButOverAFolder) {
    saveLevel("两根/柱子");
    open();
    click("/Canvas/View/List/Row1/Export");
    ASSERT_TRUE(panelOpen());
    // The slash in the level's name becomes an underscore in the offered file name; left in, it
    // would point into a folder called 两根.
    EXPECT_EQ(field().text(), "~/两根_柱子.json") << "offered in the home folder, no separator";

    fs::create_directories(files / "folder");
    typePath((files / "folder").string());
    enter();
    EXPECT_NE(page().panelMessage().find("这是文件夹"), std::string::npos);
    // Naming a folder must not drop a file inside it either.
    EXPECT_TRUE(fs::is_empty(files / "folder"));
    // Inside a file that is no folder: refused with the reason, no crash.
    std::ofstream(files / "plain") << "mine";
    typePath((files / "plain" / "x.json").string());
    enter();
    EXPECT_NE(page().panelMessage().find("无法导出到 " + (files / "plain" / "x.json").string()),
              std::string::npos)
        << page().panelMessage();

    // Another file is replaced only when asked twice.
    const fs::path out = files / "新 文件夹" / "copy.json";
    fs::create_directories(out.parent_path());
    std::ofstream(out) << "the player's own";
    typePath("\"" + out.string() + "\"");  // quoted, as copied from a file manager
    enter();
    // The first confirmation only warns and leaves the file's bytes alone.
    EXPECT_EQ(text(out), "the player's own");
    EXPECT_NE(page().panelMessage().find("文件已存在"), std::string::npos);
    // The second confirmation counts although it comes from the button and the first came from the
    // enter key.
    click("/Canvas/PathPanel/Card/Confirm");
    // An export is byte for byte the file the store keeps.
    EXPECT_EQ(text(out), text(store.pathFor("两根/柱子")));
    EXPECT_FALSE(panelOpen());
    EXPECT_NE(page().status().find(out.string()), std::string::npos) << page().status();
}

TEST(MyLevelsTypedPath, SpacesQuotesAndTheHomeFolder) {
    // Building a string from a null pointer is undefined, so an unset HOME becomes an empty
    // string.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const fs::path cwd = fs::current_path();
    const struct {
        const char* typed;
        fs::path path;
    } cases[] = {
        {"  /tmp/a b.json ", "/tmp/a b.json"},
        {"'/tmp/x.json'", "/tmp/x.json"},
        {"\"/tmp/关卡.json\"", "/tmp/关卡.json"},
        {"~/l.json", fs::path(home) / "l.json"},
        {"~other/l.json", cwd / "~other/l.json"},
        {"rel/l.json", cwd / "rel/l.json"},
        {"   ", ""},
        {"\"\"", ""},
    };
    // Only "~/" stands for the home folder, so "~other" is an ordinary relative name. Blank or
    // empty quoted input gives an empty path, not the current folder, which lets the page ask for
    // a path.
    for (const auto& c : cases)
        EXPECT_EQ(MyLevelsPage::typedPath(c.typed), c.path) << c.typed;
}

}  // namespace
