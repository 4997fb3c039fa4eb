// The editor through the game program, as a player's clicks and drags in an input script: the
// level built there is saved, reloaded and won by `brimful verify`; the editor's check says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/LevelCheck.h"
#include "editor/LevelStore.h"
#include "support/TestFile.h"

namespace fs = std::filesystem;

namespace {

// Runs the game program through the shell and returns its exit code. The shell splits args into
// words, so callers separate options with spaces. Standard output and error both go to out, which
// is overwritten on each call and so holds only the latest run.
int run(const std::string& args, const fs::path& out) {
    const std::string cmd = std::string(BRIMFUL_EXE) + " " + args + " >" + out.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256.
    // If the shell did not exit normally the result is -1, which no caller can mistake for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text(const fs::path& file) {
    // A file that cannot be opened reads as an empty string, so the searches in the tests then
    // fail without an exception.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CheckResult checkToEnd(LevelCheck& check) {
    // Bounded so a stuck child fails the test instead of hanging it.
    for (int i = 0; i < 6000 && check.update(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return check.result();
}

struct EditorRun : ::testing::Test {
    fs::path data = test::testFile("-data");
    fs::path log = test::testFile("-out.txt");
    // Cleared before the test as well as after it, so levels left by an interrupted run cannot
    // upset the counts of stored levels.
    void SetUp() override { fs::remove_all(data); }
    void TearDown() override {
        fs::remove_all(data);
        fs::remove(log);
    }
};

TEST_F(EditorRun, ALevelMadeByClicksAndDragsIsSavedReloadedAndWon) {
    const fs::path script = fs::path(BRIMFUL_TEST_SCENES) / "editor" / "build-level.jsonl";
    ASSERT_EQ(run("--headless --scene Editor --frames 90 --data-dir " + data.string() +
                      " --script " + script.string(),
                  log),
              0)
        << text(log);
    LevelStore store(data);
    const auto levels = store.list();
    // Must stop the test on failure, as levels[0] is used from here on.
    ASSERT_EQ(levels.size(), 1u);
    const LevelDoc doc = store.load(levels[0].name);
    EXPECT_EQ(doc.pieces.size(), 4u);
    EXPECT_EQ(doc.hints.size(), 1u);

    // The level is verified from its saved file by a second process, so nothing held in the
    // editor's memory can help it pass.
    ASSERT_EQ(run("verify " + levels[0].file.string(), log), 0) << text(log);
    EXPECT_NE(text(log).find("won at frame"), std::string::npos) << text(log);
    EXPECT_NE(text(log).find("1 passed, 0 failed"), std::string::npos);

    // The editor's own check reaches the same verdict in the background.
    LevelCheck check(BRIMFUL_EXE, levels[0].file, false);
    const CheckResult r = checkToEnd(check);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.hintWon) << r.detail;
    EXPECT_GE(r.stars, 1);
    EXPECT_FLOAT_EQ(check.progress(), 1.0f);
}

TEST_F(EditorRun, TheCheckReportsALevelItsHintCannotWinAndAProgramThatCannotRun) {
    LevelCheck lost(BRIMFUL_EXE, fs::path(BRIMFUL_TEST_SCENES) / "level" / "unwinnable.json",
                    false);
    const CheckResult r = checkToEnd(lost);
    // Losing is a verdict like winning: the check finishes and only hintWon tells the two apart.
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.hintWon);
    EXPECT_NE(r.detail.find("FAILED"), std::string::npos) << r.detail;

    // SetUp removed the data folder, so this path cannot exist. The check still has to finish, or
    // an editor waiting for it would never leave the checking state.
    LevelCheck none((data / "no-such-program").string(), "x.json", false);
    const CheckResult n = checkToEnd(none);
    EXPECT_TRUE(n.finished);
    EXPECT_FALSE(n.hintWon);
}

TEST_F(EditorRun, ImportKeepsALevelThatLoadsAndRefusesOneThatDoesNot) {
    const fs::path good = fs::path(BRIMFUL_TEST_SCENES) / "editor" / "imported.json";
    const std::string dataDir = " --data-dir " + data.string();
    ASSERT_EQ(run("import " + good.string() + " --name 借来" + dataDir, log), 0) << text(log);
    LevelStore store(data);
    ASSERT_EQ(store.list().size(), 1u);
    EXPECT_EQ(store.list()[0].name, "借来");
    EXPECT_NE(store.mark("借来").state, LevelMark::State::Unchecked) << "checked as it came in";

    // The import above has already made the data folder; an output stream creates a file but not a
    // missing folder.
    const fs::path broken = data / "broken.json";
    // A glass and a tap, but a template no game has: it reads as a level and does not load.
    std::ofstream(broken)
        << R"({"objects": [{"template": "level/Level"}, {"template": "level/Glass"},
                                           {"template": "level/Tap"}, {"template": "no/such"}]})";
    EXPECT_EQ(run("import " + broken.string() + dataDir, log), 1);
    EXPECT_NE(text(log).find(broken.string()), std::string::npos) << text(log);
    // The refused level left nothing behind: the list still holds just the first import.
    EXPECT_EQ(store.list().size(), 1u);

    const fs::path out = data / "out.json";
    ASSERT_EQ(run("export 借来 " + out.string() + dataDir, log), 0) << text(log);
    // The imported level's two entries that are not editor pieces survive both the import and the
    // export.
    EXPECT_EQ(fromScene(readLevelJson(out), "out.json").extras.size(), 2u);
    // Asking for a name that is not stored ends with exit code 1.
    EXPECT_EQ(run("export 没有 " + out.string() + dataDir, log), 1);
}

}  // namespace
