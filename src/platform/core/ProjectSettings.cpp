/*
 * Reads project settings from a JSON file and translates between layer names and indexes. Parse
 * errors and failed checks are caught in load and go to the log, not the caller. A layer's index
 * is its position in the list, so reordering the file's names renumbers them.
 */
#include "platform/core/ProjectSettings.h"

#include <fstream>

#include "platform/log/Log.h"

namespace eng {

void ProjectSettings::load(const std::filesystem::path& file, Log& log) {
    std::ifstream in(file);
    if (!in) return;  // no project file: defaults
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_object()) throw std::runtime_error("expected an object at the top");
        raw = j;
        if (j.contains("layers")) {
            std::vector<std::string> names;
            for (auto& n : j.at("layers"))
                names.push_back(n.get<std::string>());
            // Names are gathered in a local list first, so a non-string entry or a 33rd name
            // throws before layers changes.
            if (names.empty() || names.size() > 32) throw std::runtime_error("1 to 32 layers");
            layers = std::move(names);
        }
        if (j.contains("fixedStep")) {
            // Read as a double: a float cannot hold every number the file may give.
            const nlohmann::json& v = j.at("fixedStep");
            const double f = v.is_number() ? v.get<double>() : 0.0;
            // Both limits are inclusive: 0.1 passes as a double, while 0.1f widened back would lie
            // just above kMaxFixedStep.
            if (v.is_number() && f >= kMinFixedStep && f <= kMaxFixedStep)
                fixedStep = static_cast<float>(f);
            else
                log.error(file.string() + ": field \"fixedStep\": " + v.dump() +
                          " is no step length from " + std::to_string(kMinFixedStep) + " to " +
                          std::to_string(kMaxFixedStep) + " s; using 1/60 s");
        }
    } catch (const std::exception& e) {
        log.error(file.string() + ": " + e.what() + "; using default project settings");
    }
}

int ProjectSettings::layerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string ProjectSettings::layerName(int index) const {
    // A -1 from layerIndex gives "" here, before the cast could turn it into a huge index.
    if (index < 0 || index >= static_cast<int>(layers.size())) return "";
    return layers[static_cast<std::size_t>(index)];
}

}  // namespace eng
