// The solver: through the executable as CI runs it (a found script must replay as a win), and its
// library parts (scripts, proposals, progress and cancelling).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "support/TestFile.h"

#include "platform/automation/Script.h"
#include "solve/Search.h"
#include "solve/Solver.h"

namespace fs = std::filesystem;

namespace {

using test::testFile;

// The command goes through the shell, with stdout and stderr both sent to the log, which each run
// overwrites. std::system returns a wait status, so the exit code has to be unpacked from it;
// anything but a normal exit gives -1, which matches no code expected here. The arguments are not
// quoted, so paths must hold no spaces.
int run(const std::string& args, const fs::path& log) {
    std::string cmd = std::string(BRIMFUL_EXE) + " " + args + " >" + log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, which the JSON parser then rejects with
// an exception, failing the test.
std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parameter is both the value of --workers and the name of the test case.
class SolveRun : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(SolveRun, WinsLevelOneAndItsScriptReplaysAsAWin) {
    const fs::path out = testFile("-out");
    // Results of an earlier run must not satisfy the checks below.
    fs::remove_all(out);
    const fs::path log = testFile(".log");
    ASSERT_EQ(run("solve 1 --jobs 2 --plays 12 --time 60 --workers " + GetParam() + " --out " +
                      out.string(),
                  log),
              0)
        << readText(log);
    // The output files take their name from the level: "1" gives 1.json, 1.png and 1.jsonl, a
    // scene path gives its stem, as in unwinnable.json.
    auto summary = nlohmann::json::parse(readText(out / "1.json"));
    EXPECT_TRUE(summary["won"].get<bool>());
    EXPECT_GE(summary["stars"].get<int>(), 1);
    EXPECT_GT(summary["plays"].get<long long>(), 0);
    EXPECT_TRUE(summary["hintWon"].get<bool>());
    // file_size throws when the picture is missing, so that fails the test as well as an empty
    // file does.
    EXPECT_TRUE(fs::file_size(out / "1.png") > 0);

    // The script alone, played as any script is, wins the level.
    const fs::path snap = out / "replay.json";
    // The replay goes through the ordinary game and not the solver, with a data directory of its
    // own. It reuses the log, so a failure here prints the replay's output only.
    ASSERT_EQ(run("--headless --scene 1 --frames 600 --data-dir " + (out / "data").string() +
                      " --script " + (out / "1.jsonl").string() + " --snapshot " + snap.string(),
                  log),
              0)
        << readText(log);
    std::smatch m;
    const std::string state = readText(snap);
    // The first trigCont in the snapshot is the count of particles in the glass; 71 is also what
    // the recording test asks of level 1.
    ASSERT_TRUE(std::regex_search(state, m, std::regex(R"("trigCont":\s*(\d+))")));
    EXPECT_GE(std::stoi(m[1]), 71);
}

// Both words must be valid in a test name as well as on the command line, as the generator returns
// them unchanged.
INSTANTIATE_TEST_SUITE_P(Workers, SolveRun, ::testing::Values("threads", "processes"),
                         [](const auto& info) { return info.param; });

TEST(Solve, ALevelItCannotWinFailsTheRunAndWritesNoScript) {
    const fs::path out = testFile("-out");
    // Needed for the check that no script exists: one left by an earlier run would fail it.
    fs::remove_all(out);
    const fs::path log = testFile(".log");
    const std::string scene = std::string(BRIMFUL_TEST_SCENES) + "/level/unwinnable.json";
    EXPECT_EQ(run("solve " + scene + " --jobs 2 --time 2 --out " + out.string(), log), 1)
        << readText(log);
    // A lost level still gets its summary; just the script is held back. The summary is named
    // after the file's stem, while the log line repeats the whole path as given.
    auto summary = nlohmann::json::parse(readText(out / "unwinnable.json"));
    EXPECT_FALSE(summary["won"].get<bool>());
    EXPECT_FALSE(fs::exists(out / "unwinnable.jsonl"));
    EXPECT_NE(readText(log).find("level " + scene + ": NOT WON"), std::string::npos);
}

TEST(Solve, ANameThatIsNoLevelIsReportedNotSolved) {
    const fs::path out = testFile("-out");
    const fs::path log = testFile(".log");
    // The exit code is the same 1 as for a level that was played and lost, so the message is what
    // tells the two apart.
    EXPECT_EQ(run("solve NoSuchLevel --time 1 --out " + out.string(), log), 1);
    EXPECT_NE(readText(log).find("NoSuchLevel: NOT WON, could not be started"), std::string::npos)
        << readText(log);
}

TEST(SolveLibrary, StrokesBecomeDrawLinesOneAfterTheOther) {
    // Each stroke is its points followed by its drawing speed in units a second.
    std::vector<solve::Stroke> strokes{{{{-2, 0}, {-1, -0.5f}, {0, -1}}, 8.0f},
                                       {{{1, 0}, {2, 0}}, 4.0f}};
    eng::Script script = eng::Script::parse(solve::strokesScript(strokes, 2), "strokes");
    ASSERT_EQ(script.lines().size(), 2u);
    const auto& a = script.lines()[0];
    const auto& b = script.lines()[1];
    EXPECT_EQ(a.kind, eng::ScriptLine::Kind::Draw);
    EXPECT_EQ(a.frame, 2);
    EXPECT_EQ(a.points.size(), 3u);
    EXPECT_FLOAT_EQ(b.speed, 4.0f);
    // The first stroke is 2.236 long: at 8 a second its finger is lifted after 17 frames.
    EXPECT_GT(b.frame, a.frame + 17);

    // Encoding must lose nothing: the points are compared exactly.
    auto back = solve::decodeStrokes(solve::encodeStrokes(strokes));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].points, strokes[0].points);
    EXPECT_FLOAT_EQ(back[1].speed, 4.0f);
}

TEST(SolveLibrary, ProposalsStayInViewAndNeverStartOverTheUi) {
    solve::LevelShape shape;
    shape.taps.push_back({{-1.9f, 1.2f}, {0, -20}, true});
    shape.taps.push_back({{1.5f, 1.5f}, {0, -20}, true});
    shape.mouth = {1.85f, -2.9f};
    // 56 by 100 cells over a view of 5.6 by 10 units make each cell 0.1 on a side.
    shape.columns = 56;
    shape.rows = 100;
    shape.viewMin = {-2.8f, -5.0f};
    shape.viewMax = shape.viewMin + glm::vec2(5.6f, 10.0f);
    // The UI takes the top three units and a box on the left.
    shape.startable.assign(std::size_t(shape.columns * shape.rows), 1);
    // Rows count upward from viewMin, so row 70 lies at y = -5 + 7 = 2. The box covers columns 0
    // to 9, x -2.8 to -1.8, and rows 40 to 59, y -1 to 1.
    for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.columns; ++c)
            if (r >= 70 || (c < 10 && r >= 40 && r < 60))
                shape.startable[std::size_t(r * shape.columns + c)] = 0;
    solve::Sampler sampler(shape, 7, 12);
    for (int i = 0; i < 600; ++i) {
        auto ticket = sampler.propose();
        auto strokes = sampler.strokesOf(ticket);
        ASSERT_FALSE(strokes.empty());
        for (const auto& s : strokes) {
            ASSERT_GE(s.points.size(), 3u);
            ASSERT_LE(s.points.size(), 8u);
            // Just the first point has to avoid the UI, since that is where the finger goes down;
            // the rest of a stroke may pass over it.
            EXPECT_TRUE(shape.canStartAt(s.points.front()))
                << s.points.front().x << "," << s.points.front().y;
            for (glm::vec2 p : s.points) {
                EXPECT_GE(p.x, shape.viewMin.x);
                EXPECT_LE(p.y, shape.viewMax.y);
            }
            EXPECT_GE(s.speed, 4.0f);
            EXPECT_LE(s.speed, 12.0f);
        }
        // The scores climb from 0 to 16 and drop back, whatever the strokes were, so the sampler
        // is driven through good and bad results alike.
        sampler.report(ticket, double(i % 17));  // generations turn over and restart
    }
}

TEST(SolveLibrary, RampsRestOnWhatIsBelowTheWaterNotBelowALowerLavaTap) {
    std::string error;
    // An unreadable level gives an empty result and the reason in error, hence the ASSERT before
    // the shape is used.
    auto shape = solve::readLevelShape(
        AppOptions{}, std::string(BRIMFUL_TEST_SCENES) + "/level/shelf_over_lava.json", error);
    ASSERT_TRUE(shape) << error;
    ASSERT_EQ(shape->taps.size(), 2u);
    EXPECT_TRUE(shape->taps[0].water);
    EXPECT_FALSE(shape->taps[1].water);
    // The shelf's top (y 0.1) is above the lava tap (y -1.5), yet it is what a ramp from the
    // water tap rests on; beyond the shelf, the floor.
    EXPECT_NEAR(shape->groundAt(-1.5f), 0.1f, 0.02f);
    EXPECT_LT(shape->groundAt(0.0f), -3.0f);
}

struct SourceCase {
    const char* name;
    std::vector<solve::LevelShape::Tap> taps;
    glm::vec2 source;  // where the first ramps must start from
};

class RampSeeds : public ::testing::TestWithParam<SourceCase> {};

TEST_P(RampSeeds, FirstRampsStartBelowTheTapWhoseDropsMustReachTheGlass) {
    solve::LevelShape shape;
    shape.taps = GetParam().taps;
    shape.mouth = {1.7f, -2.9f};
    shape.columns = 56;
    shape.rows = 100;
    shape.startable.assign(std::size_t(shape.columns * shape.rows), 1);
    // One height for each column, as groundAt looks the ground up by x.
    shape.ground.assign(std::size_t(shape.columns), -1.0f);  // a shelf all across
    solve::Sampler sampler(shape, 3, 12);
    const glm::vec2 tap = GetParam().source;
    // Every family's first stroke, first proposal: a ramp from under that tap.
    for (int i = 0; i < 6; ++i) {
        auto strokes = sampler.strokesOf(sampler.propose());
        ASSERT_FALSE(strokes.empty());
        const glm::vec2 start = strokes.front().points.front();
        // The start may lie up to 1.3 to either side of the tap, below it, and no more than half a
        // unit under the shelf at -1.
        EXPECT_NEAR(start.x, tap.x, 1.3f) << "proposal " << i;
        EXPECT_LT(start.y, tap.y) << "proposal " << i;
        EXPECT_GT(start.y, -1.5f) << "proposal " << i;
    }
}

// The lava comes first in the mixed case, so taking the first tap would show: a start right under
// it, at x 0.3, is 2.3 away from the water tap, beyond the 1.3 allowed. Without water, the lava
// tap itself is the source.
INSTANTIATE_TEST_SUITE_P(
    Taps, RampSeeds,
    ::testing::Values(SourceCase{"WaterBesideLava",
                                 {{{0.3f, 0.0f}, {0, -10}, false}, {{-2.0f, 2.0f}, {0, -20}, true}},
                                 {-2.0f, 2.0f}},
                      SourceCase{"LavaAlone", {{{-2.0f, 1.0f}, {50, -20}, false}}, {-2.0f, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolveLibrary, ReportsProgressAndStopsWhenCancelled) {
    solve::SolveOptions options;
    options.seconds = 60;
    options.jobs = 2;
    std::atomic<bool> cancel = false;
    int reports = 0;
    // The level cannot be won, so the search ends by cancelling or by running out of its 60
    // seconds. The callback raises the flag once two plays are counted, and a time below the
    // budget shows that the flag ended it.
    solve::SolveResult r = solve::solveLevel(
        std::string(BRIMFUL_TEST_SCENES) + "/level/unwinnable.json", options,
        [&](const solve::SolveProgress& p) {
            ++reports;
            EXPECT_DOUBLE_EQ(p.budget, 60.0);
            if (p.plays >= 2) cancel = true;
        },
        &cancel);
    EXPECT_TRUE(r.started) << r.error;
    EXPECT_FALSE(r.won);
    EXPECT_GE(r.plays, 2);
    EXPECT_GT(reports, 0);
    EXPECT_LT(r.seconds, 60.0);
}
