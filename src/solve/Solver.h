#pragma once
// Finds strokes that win a level by search: candidates of one or two strokes are played headless
// from a fresh store, exactly as a player's input script would be, many at once.
//
// Use from a program (the level editor's check runs it on a thread of its own):
//
//     solve::SolveOptions options;           // app options, budget, jobs, seed
//     options.app.assetsDir = ...;           // as the game runs
//     options.seconds = 30;
//     std::atomic<bool> cancel = false;
//     solve::SolveResult r = solve::solveLevel("path/to/level.json", options,
//         [](const solve::SolveProgress& p) { /* copy p out under a lock */ }, &cancel);
//     if (r.won) save(r.script);             // an input script that wins: --script replays it
//
// `solveLevel` blocks until the level is won with three stars and the search has had a fair
// look (`SolveOptions::minPlays`), the budget is spent, or `cancel` is set. Progress is reported
// about four times a second, on the thread that called it. It never touches the calling
// program's engine: every play has an engine of its own.
#include <atomic>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/App.h"

namespace solve {

/// How plays run side by side: worker threads with one engine each, or forked worker processes
/// (only from a program with no other threads, such as the `brimful solve` command).
enum class Workers { Threads, Processes };

struct SolveOptions {
    AppOptions app;          // assets, screen, seed of the game; headless is forced
    double seconds = 120.0;  // budget of wall time for the level
    int jobs = 0;            // plays at once; 0: one per core
    Workers workers = Workers::Threads;
    std::uint64_t seed = 0;    // seed of the search (the game's own seed is app.seed)
    long long minPlays = 300;  // a three-star win ends the search only after this many plays
    long long maxPlays = 0;    // stop after this many plays (0: no limit)
    bool untilBudget = false;  // search the whole budget even after a three-star win
};

/// One stroke as a finger draws it: down at the first point, along the points, up at the last.
struct Stroke {
    std::vector<glm::vec2> points;  // world units
    float speed = 8.0f;             // world units per second
};

struct SolveProgress {
    long long plays = 0;
    long long wins = 0;
    int bestStars = 0;     // 0 until the first win
    int bestInGlass = 0;   // most particles in the glass in one play
    double elapsed = 0.0;  // seconds since the search started
    double budget = 0.0;   // the budget in seconds (for a progress bar)
};

struct SolveResult {
    std::string level;
    bool started = false;  // false: the level could not be played (see `error`)
    std::string error;
    bool won = false;  // the best candidate won again when it was replayed once more
    int stars = 0;
    float inkLeft = 0.0f;  // the ink bar's fill at the win, 0 to 1
    int inGlass = 0;       // particles in the glass (71 for a win)
    long long winFrame = -1;
    std::vector<Stroke> strokes;  // the best candidate
    std::string script;           // the best candidate as an input script (JSON lines)
    long long plays = 0;
    long long wins = 0;
    double firstWinSeconds = -1.0;  // time of the first win since the start (-1: none)
    double seconds = 0.0;
    double playsPerSecond = 0.0;
    double winsPer1000() const { return plays ? 1000.0 * double(wins) / double(plays) : 0.0; }
};

using ProgressFn = std::function<void(const SolveProgress&)>;

/// Searches for the cheapest winning strokes of one level (a build-list name or a scene file).
SolveResult solveLevel(const std::string& level, const SolveOptions& options,
                       const ProgressFn& progress = {}, const std::atomic<bool>* cancel = nullptr);

/// The strokes as an input script: the first down at `firstFrame`, each next stroke a few frames
/// after the finger was lifted from the one before.
std::string strokesScript(const std::vector<Stroke>& strokes, long long firstFrame = 2);

/// The summary of a result as one JSON document (what `brimful solve --out` writes).
std::string summaryJson(const SolveResult& result);

}  // namespace solve
