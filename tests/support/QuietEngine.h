#pragma once
// The engine most tests start from: headless, its log kept for checks but not echoed, so a
// passing run prints nothing. Options name what a test needs other than the engine's defaults.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"

namespace test {

struct QuietOptions {
    std::filesystem::path assetsDir;  // empty: the build's assets
    std::filesystem::path dataDir;    // empty: the per-user data folder
    std::optional<std::uint64_t> seed;
    std::optional<int> width, height;  // of the screen
    std::optional<std::string> platform;
    void (*types)(eng::Registry&) = nullptr;  // registered right after the engine is made
};

inline eng::EngineConfig quietConfig(const QuietOptions& o = {}) {
    eng::EngineConfig c;
    c.echoLog = false;
    c.assetsDir = o.assetsDir;
    c.dataDir = o.dataDir;
    if (o.seed) c.seed = *o.seed;
    if (o.width) c.screen.width = *o.width;
    if (o.height) c.screen.height = *o.height;
    if (o.platform) c.platform = *o.platform;
    return c;
}

inline std::unique_ptr<eng::Engine> quietEngine(const QuietOptions& o = {}) {
    auto e = std::make_unique<eng::Engine>(quietConfig(o));
    if (o.types) o.types(e->registry());
    return e;
}

/// Quiet, on the tests' own assets folder.
inline eng::EngineConfig testConfig() {
    return quietConfig({.assetsDir = BRIMFUL_TEST_ASSETS});
}

}  // namespace test
