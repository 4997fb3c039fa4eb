#pragma once
// Debug lines of the utility library's 2D queries (Methods::Raycast2D). They belong to
// development views, not to the game's picture: nothing draws them unless a view connects the
// list to the painter. Each line lasts for the frame it was added in.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Engine.h"

namespace eng {
class PaintHooks;
}

class MethodsDebugLines : public eng::Service {
  public:
    struct Line {
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        eng::Color color;
    };

    /// The engine's list, added on first use.
    static MethodsDebugLines& of(eng::Engine& engine);
    explicit MethodsDebugLines(eng::Engine& engine) : engine_(engine) {}

    void line(glm::vec3 from, glm::vec3 to, eng::Color color);
    void ray(glm::vec3 from, glm::vec3 directionTimesLength, eng::Color color);
    /// The lines added during the current frame.
    const std::vector<Line>& lines() const;

    /// Draws the current lines in the world pass through the main camera, for a development
    /// view that wants them on screen. The hook lives as long as the engine.
    void connect(eng::PaintHooks& hooks);

  private:
    bool current() const;
    eng::Engine& engine_;
    std::vector<Line> lines_;
    std::int64_t frame_ = -1;
};
