#pragma once
// The brimful program: command-line options, backends, the run loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Engine;
struct EngineConfig;
class RenderService;
}  // namespace eng

struct AppOptions {
    std::string scene;  // name, build index or a scene file
    bool headless = false;
    std::optional<long long> frames;
    std::string screen = "540x960";
    std::string orientation = "portrait";
    std::string platform = "desktop";
    std::string host = "none";
    std::string hostStore;
    std::vector<std::string> hostPackages;
    std::string dataDir;
    std::string assetsDir;
    std::uint64_t seed = 0;
    std::string script;
    std::string trace;
    std::string snapshot;
    std::string screenshot;
    std::string timing;
    bool logAll = false;
    std::string record;      // write the pointer input as an input script
    bool fixedStep = false;  // window frames of exactly one physics step (a recording's frames)
    bool verbose = false;    // debug lines on the terminal as well
};

/// The window's title while `scene` is active: the game's name, and a level's number.
std::string windowTitleFor(const std::string& scene);

/// Runs the game with these options; returns the process exit code.
int runApp(const AppOptions& options);

// The start-up every run shares (the game and `verify`); each returns 0 or, after saying why on
// stderr, the exit code to end with.
/// The engine's configuration from the options (a bad --screen is refused).
int engineConfigFor(const AppOptions& options, eng::EngineConfig& config);
/// Registers the game's types and installs preferences, rendering, sound, physics, the 3D world,
/// the UI pointer and the host bridge, in the order the scenes rely on.
int setUpGame(eng::Engine& engine, const AppOptions& options, eng::RenderService*& render);
/// Loads the first scene: a fixture file alone, or the boot scene (build index 0) whose first
/// load goes to the scene asked for. False (after saying why) when there is nothing to run.
bool startScene(eng::Engine& engine, const std::string& scene);
