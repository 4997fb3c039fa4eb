#pragma once
// A water tap: once enabled it plays its sound and emits one particle per frame (copies of the
// "DynamicParticle" template) for 2.25 seconds of game time, then closes for good.
#include <glm/glm.hpp>
#include <limits>

#include "level/DynamicParticle.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class ParticleGenerator : public eng::Component {
  public:
    static constexpr float kRunSeconds = 2.25f;
    static constexpr float kSpread = 0.001f;

    float SPAWN_INTERVAL = 0.01f;
    float lastSpawnTime = std::numeric_limits<float>::lowest();
    float PARTICLE_LIFETIME = 3.0f;
    glm::vec3 particleForce{0.0f};
    DynamicParticle::STATES particlesState = DynamicParticle::STATES::WATER;
    eng::Ref<eng::Object> particlesParent;

    /// Ends the run: the sound stops and the tap is disabled (reached by the delayed call).
    void TapClose();

    void onStart() override;
    void onFrame() override;

  private:
    void spawn();
};
