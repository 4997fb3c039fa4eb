/*
 * Runs one search per level from the command line and turns each result into files, a result line
 * and a table row. addSolveCommand binds the options to a SolveCommand, which runSolve reads once
 * parsing has filled it. Levels are taken one after another: solveLevel searches, verifyLevel
 * plays the level for the hint's figures, and the files are written before the next level starts.
 * A level's files share one base path and differ only in extension. Progress and errors go to
 * stderr, results to stdout.
 */
#include "solve/SolveCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Verify.h"

namespace fs = std::filesystem;

namespace {

// A file name for a level: its name, or a scene file's stem.
std::string levelFileName(const std::string& level) {
    // The length test has to come first, since size() - 5 would wrap round for a shorter name and
    // substr would throw. "a/b/7.json" gives "7", while a bare ".json" is taken as a level name.
    const bool isFile = level.size() > 5 && level.substr(level.size() - 5) == ".json";
    return isFile ? fs::path(level).stem().string() : level;
}

bool writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test makes a failed write count; left to the destructor, it would go
    // unnoticed. A file that could not be opened also ends here as false.
    return bool(out.flush());
}

// `started` is tested first because a level that never started has only its error to show. Ink is
// floored, not rounded, so 0.859 prints as 85 %.
std::string resultLine(const solve::SolveResult& r) {
    char line[320];
    if (!r.started)
        std::snprintf(line, sizeof line, "level %s: NOT WON, %s", r.level.c_str(), r.error.c_str());
    else if (r.won)
        std::snprintf(line, sizeof line,
                      "level %s: won, %d stars, ink left %d %%, %zu stroke%s, first win after "
                      "%.1f s, %lld plays in %.1f s (%.1f a second), %.1f wins per 1000 plays",
                      r.level.c_str(), r.stars, int(std::floor(r.inkLeft * 100.0f)),
                      r.strokes.size(), r.strokes.size() == 1 ? "" : "s", r.firstWinSeconds,
                      r.plays, r.seconds, r.playsPerSecond, r.winsPer1000());
    else
        std::snprintf(line, sizeof line,
                      "level %s: NOT WON in %.1f s, %lld plays (%.1f a second), at best %d "
                      "particles in the glass%s%s",
                      r.level.c_str(), r.seconds, r.plays, r.playsPerSecond, r.inGlass,
                      r.error.empty() ? "" : "; ", r.error.c_str());
    return line;
}

}  // namespace

// The options keep references into `c`, so it must outlive the parsing of `cli`.
CLI::App* addSolveCommand(CLI::App& cli, SolveCommand& c) {
    CLI::App* solve = cli.add_subcommand(
        "solve",
        "search for one or two strokes that win each level, played headless from a fresh store "
        "as input scripts; writes the best script, its screenshot and a summary per level; "
        "non-zero exit unless every level is won (no LEVEL: every numbered level)");
    solve->add_option("LEVEL", c.levels, "a level name, or a level scene file");
    solve->add_option("--time", c.seconds, "seconds of search per level")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    solve->add_option("--jobs", c.jobs, "plays at once (0: one per core)")
        ->check(CLI::NonNegativeNumber);
    solve->add_option("--out", c.out, "folder of the scripts, screenshots and summaries")
        ->capture_default_str();
    solve->add_option("--seed", c.seed, "seed of the search");
    // Since other words are rejected here, runSolve needs to compare with "processes" only.
    solve->add_option("--workers", c.workers, "plays run in threads or processes")
        ->check(CLI::IsMember({"threads", "processes"}))
        ->capture_default_str();
    solve->add_option("--plays", c.plays, "stop after this many plays (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    solve->add_flag("--until-budget", c.untilBudget,
                    "search the whole time even after a three-star win (for figures)");
    solve->add_option("--table", c.table,
                      "write a markdown table of the figures, with the hints' stars");
    // Options the subcommand does not know are passed up to the parent, so general options may
    // also follow `solve`.
    solve->fallthrough();
    return solve;
}

int runSolve(const AppOptions& options, const SolveCommand& c) {
    std::vector<std::string> levels = c.levels;
    if (levels.empty())
        if (int code = numberedLevels(options, levels)) return code;
    // With an error_code a failure is returned instead of thrown, and a folder that already exists
    // is not an error.
    std::error_code ec;
    fs::create_directories(c.out, ec);
    if (ec || !fs::is_directory(c.out)) {
        std::fprintf(stderr, "brimful: cannot make the folder %s\n", c.out.c_str());
        return 2;
    }
    solve::SolveOptions so;
    // This is a copy whose screenshot path changes per level; `options` itself stays as given for
    // verifyLevel.
    so.app = options;
    so.seconds = c.seconds;
    so.jobs = c.jobs;
    so.seed = c.seed;
    so.workers = c.workers == "processes" ? solve::Workers::Processes : solve::Workers::Threads;
    so.maxPlays = c.plays;
    so.untilBudget = c.untilBudget;

    // A terminal gets one line rewritten in place; a log or pipe gets a new line at most every ten
    // seconds.
    const bool tty = ::isatty(STDERR_FILENO);
    std::string table =
        "| level | won | stars (hint) | ink left (hint) | strokes | first win | plays | wins per "
        "1000 |\n| --- | --- | --- | --- | --- | --- | --- | --- |\n";
    int won = 0, lost = 0;
    for (const std::string& level : levels) {
        const fs::path base = fs::path(c.out) / levelFileName(level);
        so.app.screenshot = base.string() + ".png";
        auto lastLine = std::chrono::steady_clock::now();
        // Capturing locals by reference works because solveLevel blocks and calls this on the same
        // thread.
        auto show = [&](const solve::SolveProgress& p) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "level %s: %lld plays, %lld wins, best %d stars (%d in the glass), "
                          "%.1f s",
                          level.c_str(), p.plays, p.wins, p.bestStars, p.bestInGlass, p.elapsed);
            if (tty) {
                // The return goes back to the line's start, and padding to 100 columns covers what
                // a longer line left behind.
                std::fprintf(stderr, "\r%-100s", line);
            } else if (std::chrono::steady_clock::now() - lastLine > std::chrono::seconds(10)) {
                std::fprintf(stderr, "%s\n", line);
                lastLine = std::chrono::steady_clock::now();
            }
        };
        solve::SolveResult r = solve::solveLevel(level, so, show);
        if (tty) std::fprintf(stderr, "\r%-100s\r", "");
        LevelVerdict hint = verifyLevel(options, level);

        nlohmann::json summary = nlohmann::json::parse(solve::summaryJson(r));
        summary["hintWon"] = hint.won;
        summary["hintStars"] = hint.stars;
        // Widening to double before rounding keeps the float's stray digits out of the JSON.
        summary["hintInkLeft"] = std::round(double(hint.inkLeft) * 1000.0) / 1000.0;
        bool wrote = writeFile(base.string() + ".json", summary.dump(1) + "\n");
        // Only a win that held in the replay gets a script file. Without one, the summary still
        // lists the best strokes tried.
        if (r.won) wrote = wrote && writeFile(base.string() + ".jsonl", r.script);
        if (!wrote) {
            std::fprintf(stderr, "brimful: cannot write into %s\n", c.out.c_str());
            return 2;
        }
        std::printf("%s\n", resultLine(r).c_str());
        // Shows each level's result as soon as it is known, even when stdout is a pipe and so
        // fully buffered.
        std::fflush(stdout);
        (r.won ? won : lost)++;

        // The dash stays when no play won, which firstWinSeconds marks with -1. A row can show a
        // time beside "no" if the replay did not repeat the win.
        char firstWin[32] = "–";
        if (r.firstWinSeconds >= 0)
            std::snprintf(firstWin, sizeof firstWin, "%.1f s", r.firstWinSeconds);
        char row[256];
        std::snprintf(row, sizeof row,
                      "| %s | %s | %d (%d) | %d %% (%d %%) | %zu | %s | %lld | %.1f |\n",
                      level.c_str(), r.won ? "yes" : "**no**", r.stars, hint.stars,
                      int(std::floor(r.inkLeft * 100.0f)), int(std::floor(hint.inkLeft * 100.0f)),
                      r.strokes.size(), firstWin, r.plays, r.winsPer1000());
        table += row;
    }
    std::printf("%d won, %d not won\n", won, lost);
    // The table is written once, after the last level, so a run that returns early leaves none.
    if (!c.table.empty() && !writeFile(c.table, table)) {
        std::fprintf(stderr, "brimful: cannot write the table %s\n", c.table.c_str());
        return 2;
    }
    return lost ? 1 : 0;
}
