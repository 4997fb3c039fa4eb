#pragma once
// `brimful solve`: the search of Solver.h over levels, with files and a progress line.
#include <string>
#include <vector>

#include "app/App.h"
#include "solve/Solver.h"

namespace CLI {
class App;
}

struct SolveCommand {
    std::vector<std::string> levels;  // none: every numbered level of the build list
    double seconds = 120.0;
    int jobs = 0;
    std::string out = "brimful-solve";
    std::uint64_t seed = 0;
    std::string workers = "processes";  // measured faster than threads; the library keeps threads
    long long plays = 0;
    bool untilBudget = false;
    std::string table;  // markdown table of the figures (empty: none)
};

/// Adds the `solve` subcommand and its options to the command line.
CLI::App* addSolveCommand(CLI::App& cli, SolveCommand& command);
/// Solves the levels; 0 when every one was won, 1 when some was not, 2 for bad options or output.
int runSolve(const AppOptions& options, const SolveCommand& command);
