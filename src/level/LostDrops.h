#pragma once
// Drops that left the level for good are removed at once. A drop beyond everything it could
// meet (the level's geometry) and beyond the camera's view, still moving away and pulled away
// (by gravity, or a gas's lift), can never come back: nothing out there turns it round. Kept, it
// would fall for ever as a fast moving box in the physics world.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

class DynamicParticle;

/// The box a drop can still come back from: the level's geometry and the camera's view.
struct LevelExtent {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

class LostDrops : public eng::Service {
  public:
    /// How far beyond the extent a drop must be (world units): more than a drop falls in a few
    /// steps, so that moving geometry and a following camera cannot catch it up.
    static constexpr float kMargin = 2.0f;
    /// The extent is measured again this often (fixed steps); drops are checked every step.
    static constexpr int kExtentSteps = 6;

    /// Whether a drop at `position`, moving at `velocity` and pulled by `pull` (acceleration with
    /// no contact), has left `level` for good: more than kMargin beyond one of its sides, and
    /// neither moving nor pulled back towards that side.
    static bool LeftForGood(const LevelExtent& level, glm::vec2 position, glm::vec2 velocity,
                            glm::vec2 pull);

    /// The engine's service, added when absent.
    static LostDrops& install(eng::Engine& engine);
    explicit LostDrops(eng::Engine& engine);

    /// Drops are watched from their creation on.
    void track(DynamicParticle& drop);
    /// Drops in the world now.
    int count() const;
    /// Drops removed so far, in this engine's life.
    int removed() const { return removed_; }
    /// The level's extent now: the camera's view and every collider but the drops' own, where a
    /// dynamic body (a stroke, the glass) counts only while it is near the rest (one that fell
    /// out of the level never widens it). Nothing when there is neither camera nor geometry.
    std::optional<LevelExtent> measureExtent() const;

    void onFixedStep(float dt) override;
    void onSceneLoaded() override;

  private:
    eng::Engine& engine_;
    std::vector<eng::Ref<DynamicParticle>> drops_;
    std::optional<LevelExtent> extent_;
    int stepsToMeasure_ = 0;
    int removed_ = 0;
};
