// What the editor's check reads from the verdict lines of `brimful verify` and `brimful solve`.
#include <gtest/gtest.h>

#include "editor/LevelCheck.h"

TEST(LevelCheckLines, VerdictsAreReadAndOtherLinesIgnored) {
    const struct {
        const char* line;
        bool isVerify, isSolve, hintWon, solverWon;
        int stars;
        const char* difficulty;
    } cases[] = {
        {"level /d/levels/a%20b.json: won at frame 265, 3 stars, ink left 84 %, 136 particles "
         "emitted, 1 hint stroke",
         true, false, true, false, 3, ""},
        {"level x.json: FAILED, not won in 1200 frames (48 particles in the glass), ink left 82 %",
         true, false, false, false, 0, ""},
        {"level x.json: FAILED, could not be started", true, false, false, false, 0, ""},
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
        CheckResult v, s;
        EXPECT_EQ(parseVerifyLine(c.line, v), c.isVerify);
        EXPECT_EQ(parseSolveLine(c.line, s), c.isSolve);
        EXPECT_EQ(v.hintWon, c.hintWon);
        EXPECT_EQ(v.stars, c.stars);
        EXPECT_EQ(s.solverWon, c.solverWon);
        EXPECT_EQ(s.solverRan, c.isSolve);
        EXPECT_EQ(s.difficulty, c.difficulty);
    }
}
