#pragma once
// Draws a liquid particle by what it is: the picture follows DynamicParticle's state (water, lava,
// gas), and a heated particle shows the steam picture under the GasCol tint its heating gave it.
// Only the picture changes; the sprite's colour stays as the particle rules set it. Where a
// LiquidLayer draws the drops, the sprite is switched off and the layer draws the same look.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/WorldVisuals.h"

namespace eng {
class Registry;
}

class DynamicParticle;

class ParticleLook : public eng::Component {
  public:
    enum class Look { Water, Lava, Gas, Heated };

    eng::SpriteRef waterSprite;
    eng::SpriteRef lavaSprite;
    eng::SpriteRef gasSprite;
    eng::SpriteRef heatedSprite;
    eng::Ref<eng::SpriteView> view;
    eng::Ref<DynamicParticle> particle;

    /// The look a particle in this state should have.
    static Look LookOf(const DynamicParticle& p);
    const eng::SpriteRef& spriteFor(Look look) const;

    void onCreate() override;
    // Late, so a state changed by this frame's contacts or scripts is drawn in the same frame.
    void onLateFrame() override;

  private:
    void apply();
};

void registerParticleLook(eng::Registry& registry);
