#pragma once
// `brimful verify`: plays levels headless the way a player following the hint would, and reports
// for each whether the hint wins it.
#include <string>
#include <vector>

#include "app/App.h"

/// What one level did when its hint was drawn.
struct LevelVerdict {
    std::string level;
    bool started = false;  // false: the level could not be loaded (the reason went to stderr)
    bool won = false;
    long long winFrame = -1;  // level frame of the 71st particle in the glass
    long long frames = 0;     // level frames run
    int inGlass = 0;
    int stars = 0;
    float inkLeft = 0.0f;  // the ink bar's fill, 0 to 1
    int emitted = 0;       // particles the taps emitted up to the win (or the time limit)
    int strokes = 0;       // hint strokes drawn
    // How far the glass root got from where it stood at the level start, and how far it turned
    // (degrees), at most over the run.
    float glassMoved = 0.0f;
    float glassTurned = 0.0f;
};

/// Game time a level's hint has to win it in.
constexpr long long kVerifyFrames = 20 * 60;
/// Finger speed of the hint strokes, world units per second.
constexpr float kVerifyFingerSpeed = 8.0f;

/// Plays one level (a build-list name or index, or a scene file) on a fresh preferences store.
LevelVerdict verifyLevel(const AppOptions& options, const std::string& level);
/// The report line of a verdict (no newline).
std::string verdictLine(const LevelVerdict& verdict);
/// Verifies the levels (none: every build-list scene whose name is a number), prints a line per
/// level and a closing "N passed, M failed"; returns 0 when every level was won, else 1.
int runVerify(const AppOptions& options, const std::vector<std::string>& levels);
