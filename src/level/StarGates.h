#pragma once
// Stars are gates that only a stroke may cross. Each star object of the level (a collider whose
// object name holds "Star", which the pencil draws through) gets a soft dashed ring that
// twinkles, so it reads as a way through rather than decoration, and lights up while the stroke
// being drawn passes through it; the light fades once the pencil has left.
#include <cstddef>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class SpriteView;
}  // namespace eng

class LineMaker;

class StarGates : public eng::Component {
  public:
    /// Seconds the light takes to fade after the pencil has left the star.
    static constexpr float kFadeSeconds = 0.6f;

    std::string ringSprite = "sprites/hazards/star_ring.svg";
    std::string litSprite = "sprites/hazards/star_lit.svg";
    /// Stars lit now (the pencil is passing through them).
    int litCount = 0;

    struct Gate {
        eng::Ref<eng::Object> star;
        eng::Ref<eng::SpriteView> ring;
        eng::Ref<eng::SpriteView> lit;
        float radius = 0.0f;  // world units, the pencil's way through
        float glow = 0.0f;    // 1 while lit, fading to 0
        bool isLit = false;
    };
    const std::vector<Gate>& gates() const { return gates_; }
    /// The gate of a star object, or null when it is none.
    const Gate* gateOf(const eng::Object& star) const;

    void onStart() override;
    void onLateFrame() override;

  private:
    void addGate(eng::Object& star, float radius);
    /// Whether the stroke under way passes through the circle now.
    bool pencilCrosses(glm::vec2 centre, float radius) const;
    void twinkle(Gate& gate, int index);

    std::vector<Gate> gates_;
    eng::Ref<LineMaker> lines_;
    // Points of the stroke under way already looked at, so a fast finger's jump across a star
    // between two frames still counts.
    std::size_t seenPoints_ = 0;
    std::size_t newFrom_ = 0;
};

void registerStarGates(eng::Registry& registry);
