#pragma once
// `brimful verify`: plays levels headless the way a player following the hint would, and reports
// for each whether the hint wins it.
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "app/App.h"

namespace eng {
class Engine;
}
class GamePlayManager;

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

/// The level's hint strokes as "draw" script lines from `firstFrame`, each a few frames after
/// the one before at kVerifyFingerSpeed; sets `strokes` to how many.
std::string hintScript(const GamePlayManager& gm, long long firstFrame, int& strokes);

/// How a level is played by `playLevel`: the strokes, how long, and what to watch.
struct LevelPlay {
    /// The input script (JSON lines) to play, made once the level has started; `firstFrame` is
    /// the first run frame a line may use. Sets `strokes` to the strokes it draws.
    std::function<std::string(const GamePlayManager& gm, long long firstFrame, int& strokes)>
        script;
    long long frameLimit = 20 * 60;
    /// Called after every level frame with the verdict so far; false ends the play.
    std::function<bool(eng::Engine& engine, const LevelVerdict& sofar)> watch;
    /// Frames still run after the win (for a picture of the full glass).
    long long framesAfterWin = 0;
    /// Saved as PNG when the play ends (empty: none).
    std::string screenshot;
};

/// Plays one level (a build-list name or index, or a scene file) on a fresh preferences store
/// through the boot scene, feeding the script as a player's input would be; the play ends at
/// the 71st particle (plus `framesAfterWin`), at the frame limit or when `watch` says so.
/// Safe to call from several threads at once: each call has an engine of its own.
LevelVerdict playLevel(const AppOptions& options, const std::string& level, const LevelPlay& play);
/// Plays one level with its hint drawn (see `playLevel`).
/// `picture`: saved as PNG at the win (or at the time limit); empty for none.
LevelVerdict verifyLevel(const AppOptions& options, const std::string& level,
                         const std::string& picture = {});
/// The report line of a verdict (no newline).
std::string verdictLine(const LevelVerdict& verdict);
/// Appends the build list's numbered levels, in order; 0, or the exit code after saying why.
int numberedLevels(const AppOptions& options, std::vector<std::string>& levels);
/// Verifies the levels (none: every build-list scene whose name is a number), `jobs` at once,
/// prints a line per level in order and a closing "N passed, M failed"; returns 0 when every
/// level was won, else 1. With `picturesDir`, each level's picture at its win is
/// saved there as LEVEL.png (a scene file's by its file name).
int runVerify(const AppOptions& options, const std::vector<std::string>& levels, int jobs = 1,
              const std::string& picturesDir = {});

/// A stroke a player draws without thinking, placed by the level's first water tap and glass.
struct ThrowawayStroke {
    const char* name;
    /// World points of the stroke; empty when the level has no tap or glass to place it by.
    std::function<std::vector<glm::vec2>(glm::vec2 tap, glm::vec2 glass)> points;
};
/// The strokes no level may be won by: dabs that only start the taps, a flat line under the tap
/// and the straight line from the tap into the glass's mouth.
const std::vector<ThrowawayStroke>& throwawayStrokes();
/// Plays every throwaway stroke against each level (none: every numbered level), `jobs` plays
/// at once; prints a line for every stroke that wins and a closing "N levels, M won by a
/// throwaway stroke"; returns 0 when no level was won by one, 1 otherwise.
int runThrowaway(const AppOptions& options, const std::vector<std::string>& levels, int jobs);
