// The player's level folder: any name is a safe file inside it, saves replace whole files,
// imports refuse what is no level without touching what is saved, and marks keep the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/LevelStore.h"
#include "platform/core/Errors.h"
#include "support/TestFile.h"

namespace fs = std::filesystem;

namespace {

// Checks what a LevelStore built on a throwaway data folder writes to disk, lists and reads back.
// The fixture makes small valid levels and plants files by hand, so a test can set the store's own
// output beside files it never wrote. Level files lie in the "levels" folder under the data
// folder, each with its mark in a neighbouring file. Tests compare names, pieces or raw bytes
// after each step, since a refused import must leave the earlier file exactly as it was.
struct Store : ::testing::Test {
    fs::path data = test::testFile("-data");
    void SetUp() override { fs::remove_all(data); }
    void TearDown() override { fs::remove_all(data); }
    LevelStore store{data};

    LevelDoc level(const std::string& name) {
        LevelDoc d;
        d.name = name;
        d.pieces = {makePiece(PieceKind::Glass, {1.5f, -3.85f}),
                    makePiece(PieceKind::WaterTap, {-1.9f, 1.0f})};
        return d;
    }
    fs::path write(const std::string& file, const std::string& text) {
        fs::path p = data / file;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed back.
        std::ofstream(p) << text;
        return p;
    }
};

TEST_F(Store, AnyNameIsAFileInsideTheLevelsFolder) {
    const struct {
        const char* name;
        std::string level;
        std::string kept;
    } cases[] = {
        {"parent steps", "../../etc/passwd", "../../etc/passwd"},
        {"a separator", "a/b\\c", "a/b\\c"},
        {"dot dot", "..", ".."},
        {"a hidden name", ".draft", ".draft"},
        {"control characters", "一\n二\t三\x01", "一二三"},
        {"blank", "   ", "未命名"},
        {"percent signs", "%41%", "%41%"},
        {"too long, cut at a whole character", std::string(31, 'a') + "关关关关关关关关关关关关",
         std::string(31, 'a') + "关关关关关关关关关"},
        {"chinese with spaces", " 我的 关卡 ", "我的 关卡"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDoc d = level(c.level);
        // save() also rewrites d.name to the name it kept, which the checks below use. In the long
        // case 31 letters and nine 关 of three bytes make 58 bytes, and a tenth would make 61.
        const fs::path file = store.save(d);
        EXPECT_EQ(file.parent_path(), store.dir());
        EXPECT_NE(file.filename().string().front(), '.');
        // An escape such as %41 spends three characters on one byte, so a file name can outgrow
        // the level's name; 255 bytes is the usual limit for one path component.
        EXPECT_LE(file.filename().string().size(), 255u);
        EXPECT_EQ(d.name, c.kept);
        EXPECT_LE(d.name.size(), LevelStore::kMaxNameBytes);
        EXPECT_EQ(LevelStore::nameForFile(file.stem().string()), d.name);
        EXPECT_EQ(store.load(d.name).pieces, d.pieces);
    }
    // From the levels folder one step up leads to data/etc and two steps to the etc beside data,
    // so both places are looked at.
    EXPECT_FALSE(fs::exists(data / "etc"));
    EXPECT_FALSE(fs::exists(data.parent_path() / "etc"));
}

TEST_F(Store, TheListShowsSavedLevelsOnlyByTheirNames) {
    LevelDoc a = level("乙"), b = level("甲");
    store.save(a);
    store.save(b);
    write("levels/notes.txt", "x");
    write("levels/A.json", "{}");
    // An escape needs two hex digits, so this name decodes to nothing the store could have
    // written.
    write("levels/x%2.json", "{}");
    write("levels/%41.json", "{}");  // "A" would be written plainly, so not the store's file
    store.saveDraft(a);
    std::vector<std::string> names;
    for (const auto& l : store.list())
        names.push_back(l.name);
    // Directory iteration promises no order, so the list has to sort: A, then 乙 (U+4E59), then 甲
    // (U+7532).
    EXPECT_EQ(names, (std::vector<std::string>{"A", "乙", "甲"}));
    EXPECT_EQ(store.freshName(), "我的关卡 1");
    EXPECT_EQ(store.freeName("甲"), "甲 (2)");
    EXPECT_TRUE(store.remove("甲"));
    EXPECT_FALSE(store.exists("甲"));
}

TEST_F(Store, MarksKeepTheCheckAndASaveForgetsIt) {
    LevelDoc d = level("标记");
    store.save(d);
    EXPECT_EQ(store.mark("标记").state, LevelMark::State::Unchecked);
    store.setMark("标记", {LevelMark::State::Unwinnable, 0, "", "level x: FAILED"});
    // The list carries the mark along with the name; front() is this level because it is the only
    // one saved.
    EXPECT_EQ(store.list().front().mark.state, LevelMark::State::Unwinnable);
    store.setMark("标记", {LevelMark::State::Won, 3, "容易", ""});
    EXPECT_EQ(store.mark("标记").stars, 3);
    EXPECT_EQ(store.mark("标记").difficulty, "容易");
    store.save(d);  // the level changed: the verdict no longer holds
    EXPECT_EQ(store.mark("标记").state, LevelMark::State::Unchecked);
    // A damaged mark loses only the verdict.
    fs::path markFile = store.pathFor("标记");
    markFile.replace_extension(".mark");
    // The closing brace is missing, so this is no valid JSON, and the "won" inside it must not be
    // believed.
    std::ofstream(markFile) << "{\"state\": \"won\", \"stars\": 99";
    EXPECT_EQ(store.mark("标记").state, LevelMark::State::Unchecked);
}

TEST_F(Store, ImportRefusesWhatIsNoLevelAndKeepsTheSavedOnes) {
    LevelDoc kept = level("旧的");
    store.save(kept);
    // The stream closes when the lambda returns, before any import runs.
    const std::string before = [&] {
        std::ifstream in(store.pathFor("旧的"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"broken json", "{\"objects\": [", "byte"},
        {"no level", R"({"objects": [{"name": "x"}]})", "not a level"},
        {"no glass", R"({"objects": [{"template": "level/Level"}, {"template": "level/Tap"}]})",
         "no glass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("in/bad.json", c.text);
        try {
            // The name asked for is already taken, so an import that wrote before checking would
            // change the bytes compared below.
            store.importFile(file, "旧的");
            ADD_FAILURE() << "imported";
        } catch (const eng::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    std::ifstream in(store.pathFor("旧的"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_THROW(store.importFile(data / "in" / "missing.json"), eng::DataError);

    // A good file under a taken name is kept beside the old one.
    const fs::path good = write("in/good.json", toScene(level("外来")).dump());
    EXPECT_EQ(store.importFile(good, "旧的"), "旧的 (2)");
    // Without a name argument the level keeps the name stored in its file.
    EXPECT_EQ(store.importFile(good), "外来");
    const fs::path out = data / "out" / "exported.json";
    store.exportLevel("外来", out);
    EXPECT_EQ(fromScene(readLevelJson(out), "exported.json").pieces, level("外来").pieces);
    EXPECT_THROW(store.exportLevel("没有", out), std::runtime_error);
}

}  // namespace
