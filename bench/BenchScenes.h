#pragma once
// Shared set-up of the benchmarks: an engine with the game's types and assets, a scene file of
// bench/scenes loaded, the pointer fed in world units, an input script replayed frame by frame.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/automation/Script.h"
#include "platform/core/Engine.h"

namespace bench {

std::filesystem::path scenePath(const std::string& name);

class Game {
  public:
    /// An engine with the game's types; `scene` (a file of bench/scenes, without .json) loaded
    /// unless empty; its script (same name, .jsonl) replayed when `withScript`.
    explicit Game(const std::string& scene = "", bool withScript = false);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    eng::Engine& e() { return *engine; }
    glm::vec2 screen(glm::vec2 world);
    /// Feeds the script's actions of the next frame and runs it.
    void frame();

    std::unique_ptr<eng::Engine> engine;
    std::optional<eng::Script> script;
};

/// A Box2D world built from the same level, script and particle settings as a bench scene,
/// with none of the engine around it: the bare physics of the level.
class RawLevel {
  public:
    explicit RawLevel(const std::string& scene);
    ~RawLevel();
    RawLevel(const RawLevel&) = delete;
    RawLevel& operator=(const RawLevel&) = delete;
    /// One frame: the taps' particles and the strokes' points of that frame, then one step.
    void frame();
    int bodyCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
