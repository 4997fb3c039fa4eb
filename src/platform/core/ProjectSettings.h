#pragma once
// Project-wide settings from assets/project.json: layer names, the fixed step, and each
// module's own section (for example "physics2d").
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class Log;

struct ProjectSettings {
    /// Fixed steps the engine accepts, in seconds (10 kHz to 10 Hz).
    static constexpr double kMinFixedStep = 1e-4;
    static constexpr double kMaxFixedStep = 0.1;

    std::vector<std::string> layers{"Default"};
    float fixedStep = 1.0f / 60.0f;
    nlohmann::json raw = nlohmann::json::object();

    /// Reads the file; a missing or broken file is logged and the defaults stay.
    void load(const std::filesystem::path& file, Log& log);
    /// Index of a layer name, or -1.
    int layerIndex(std::string_view name) const;
    /// Name of a layer index ("" when unknown).
    std::string layerName(int index) const;
};

}  // namespace eng
