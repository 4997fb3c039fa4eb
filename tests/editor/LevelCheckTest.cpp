// What the editor's check reads from the verdict lines of `brimful verify` and `brimful solve`,
// and the child processes it reads them from.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "editor/LevelCheck.h"

TEST(LevelCheckLines, VerdictsAreReadAndOtherLinesIgnored) {
    const struct {
        const char* line;
        // Every line goes through both parsers, and at most one may accept it. A verify win reads
        // "won at frame", a solve win "won,", although both begin with "level" and the file.
        bool isVerify, isSolve, hintWon, solverWon;
        // The stars expected from the verify parser. The solve lines mention stars too but expect
        // 0 here, because that parser must leave its result alone when it rejects a line.
        int stars;
        // Graded from the wins per 1000 plays: 250.0 gives 容易 and 2.5 gives 难. A line without a
        // solver win leaves it empty.
        const char* difficulty;
        bool played = false;  // the level loaded and its hint reached a verdict
    } cases[] = {
        {"level /d/levels/a%20b.json: won at frame 265, 3 stars, ink left 84 %, 136 particles "
         "emitted, 1 hint stroke",
         true, false, true, false, 3, "", true},
        {"level x.json: FAILED, not won in 1200 frames (48 particles in the glass), ink left 82 %",
         true, false, false, false, 0, "", true},
        {"level x.json: FAILED, could not be started", true, false, false, false, 0, "", false},
        {"level x.json: won, 2 stars, ink left 61 %, 1 stroke, first win after 1.5 s, 400 plays "
         "in 20.0 s (20.0 a second), 250.0 wins per 1000 plays",
         false, true, false, true, 0, "容易"},
        {"level x.json: won, 1 stars, ink left 30 %, 2 strokes, first win after 9.0 s, 800 plays "
         "in 30.0 s (26.7 a second), 2.5 wins per 1000 plays",
         false, true, false, true, 0, "难"},
        {"level x.json: NOT WON in 30.0 s, 700 plays (23.3 a second), at best 40 particles", false,
         true, false, false, 0, ""},
        {"1 passed, 0 failed", false, false, false, false, 0, ""},
        {"level x.json: 12 plays, 0 wins, best 0 stars (3 in the glass), 4.0 s", false, false,
         false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh for each line and separate for each parser, so no value can carry over and hide a
        // field that was not set.
        CheckResult v, s;
        EXPECT_EQ(parseVerifyLine(c.line, v), c.isVerify);
        EXPECT_EQ(parseSolveLine(c.line, s), c.isSolve);
        EXPECT_EQ(v.hintWon, c.hintWon);
        // Separates the two kinds of FAILED: "not won in 1200 frames" was played, "could not be
        // started" was not.
        EXPECT_EQ(v.played, c.played);
        EXPECT_EQ(v.stars, c.stars);
        EXPECT_EQ(s.solverWon, c.solverWon);
        // A solver that gave up still ran: "NOT WON" sets solverRan and leaves solverWon false.
        EXPECT_EQ(s.solverRan, c.isSolve);
        EXPECT_EQ(s.difficulty, c.difficulty);
    }
}

namespace {

// Running, as /proc tells: gone or a zombie (killed, waiting to be reaped) is not running.
bool running(const std::string& pid) {
    // A process that is gone has no such file, so the read below fails and it counts as not
    // running.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The process name stands in parentheses and may itself contain spaces or a ')', so the last
    // one is searched for. In "123 (sleep) S" it is at index 10, and the state letter follows two
    // places on, at 12.
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

}  // namespace

TEST(ChildProcessTest, LinesArriveWithoutBlockingAndStoppingEndsWhatTheChildStarted) {
    ChildProcess child;
    std::string error;
    // The child starts a worker of its own, says its id, and waits.
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "sleep 60 & echo $!; echo half; wait"}, error))
        << error;
    std::vector<std::string> lines;
    // Waits up to 5 s. Each poll adds what has arrived to lines, and the shell's wait keeps the
    // child alive meanwhile, so poll has to keep returning true.
    for (int i = 0; i < 500 && lines.size() < 2; ++i) {
        ASSERT_TRUE(child.poll(lines)) << "still running";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "half");
    const std::string worker = lines[0];
    // Makes sure the worker was alive before the stop; otherwise finding it gone later would prove
    // nothing.
    ASSERT_TRUE(running(worker));
    child.stop();
    bool gone = false;
    // The end of a process takes a moment to show, so the worker is given up to 2 s.
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !running(worker);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the worker outlived the stopped child";

    ChildProcess quick;
    // The output ends without a line break, and the remainder must still arrive as a line once the
    // child is done.
    ASSERT_TRUE(quick.start({"/bin/sh", "-c", "printf 'a\\nno newline'; exit 3"}, error));
    lines.clear();
    for (int i = 0; i < 500 && quick.poll(lines); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looked at only after poll has returned false, when both the output and the exit code are
    // final.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "no newline"}));
    EXPECT_EQ(quick.exitCode(), 3);
}
