#pragma once
// The brimful program: command-line options, backends, the run loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
};

/// Runs the game with these options; returns the process exit code.
int runApp(const AppOptions& options);
