#pragma once
// A component type with one field of every kind a scene file can set, and an assets folder
// with project settings and templates, for the scene and template targets.
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace fuzz {

enum class Mode { Still, Pour, Spill };

}  // namespace fuzz

template <>
struct eng::EnumNames<fuzz::Mode> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"still", 0}, {"pour", 1}, {"spill", 2}};
    }
};

namespace fuzz {

class Probe : public eng::Component {
  public:
    float weight = 1.0f;
    int count = 0;
    std::string label;
    bool flag = false;
    glm::vec2 offset{0.0f};
    glm::vec3 point{0.0f};
    eng::Color tint;
    Mode mode = Mode::Still;
    eng::Ref<eng::Object> peer;
    eng::Ref<Probe> partner;
    std::vector<int> steps;
    std::vector<glm::vec2> outline;
    std::vector<std::string> words;

    float level() const { return level_; }
    // A setter that keeps its own invariant, as game components do.
    void setLevel(float v) { level_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    static void registerType(eng::Registry& r) {
        r.add<Probe>("Probe")
            .field("weight", &Probe::weight)
            .field("count", &Probe::count)
            .field("label", &Probe::label)
            .field("flag", &Probe::flag)
            .field("offset", &Probe::offset)
            .field("point", &Probe::point)
            .field("tint", &Probe::tint)
            .field("mode", &Probe::mode)
            .field("peer", &Probe::peer)
            .field("partner", &Probe::partner)
            .field("steps", &Probe::steps)
            .field("outline", &Probe::outline)
            .field("words", &Probe::words, false)
            .property("level", &Probe::level, &Probe::setLevel);
    }

  private:
    float level_ = 0.0f;
};

/// assets/ with project settings and two templates (one nested, with relative references).
inline void writeAssets(const std::filesystem::path& assets) {
    writeFile(assets / "project.json", R"({"layers": ["Default", "Water", "UI"]})");
    writeFile(assets / "templates" / "cup.json", R"({"object": {
  "name": "Cup", "components": [{"type": "Probe", "peer": "Rim", "partner": "Rim"}],
  "children": [{"name": "Rim", "position": [0, 1], "components": [{"type": "Probe", "peer": "."}]}]
}})");
    writeFile(assets / "templates" / "shelf.json", R"({"object": {
  "name": "Shelf", "children": [{"template": "cup", "name": "Left"}, {"template": "cup",
  "name": "Right", "override": {"Rim": {"tag": "right"}}}]
}})");
}

inline eng::EngineConfig engineConfig(const std::filesystem::path& root) {
    eng::EngineConfig c;
    c.assetsDir = root / "assets";
    c.dataDir = root / "data";
    c.echoLog = false;
    return c;
}

}  // namespace fuzz
