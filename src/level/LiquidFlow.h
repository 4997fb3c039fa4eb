#pragma once
// Runs the liquid's neighbour pass (FlowPass) on every free water and lava drop once per physics
// step. Drops join when they are created; the service keeps only refs, so a destroyed drop simply
// drops out. It is installed by the first drop and comes after the physics service, so its
// velocity changes land between one step and the next.
#include <vector>

#include "level/FlowPass.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

class DynamicParticle;
class LiquidLayer;

class LiquidFlow : public eng::Service {
  public:
    enum Material { kWater = 0, kLava = 1 };

    /// The engine's flow service, added when absent.
    static LiquidFlow& install(eng::Engine& engine);

    explicit LiquidFlow(eng::Engine& engine);

    void join(DynamicParticle& drop);

    /// A drop as the service keeps it.
    struct Member {
        eng::Ref<DynamicParticle> drop;
        float stirred = 0.0f;
        int steps = 0;           // physics steps since it joined
        float gasSince = -1.0f;  // game time it was first seen as gas (-1: not yet)
    };
    /// Every drop that joined and still exists (as of the last step), in joining order.
    const std::vector<Member>& members() const { return members_; }

    /// The layer that draws the drops in place of their own pictures (the last one made).
    void setLayer(LiquidLayer* layer);
    /// Whether such a layer is there and drawing.
    bool layerDraws() const;

    /// How water and lava behave; tests and tuning may change them.
    FlowMaterial& material(Material m) { return materials_[m]; }
    /// Off: drops are plain rigid bodies (as for comparisons).
    void setEnabled(bool on) { enabled_ = on; }

    /// Milliseconds the last step's pass took, and how many drops and close pairs it saw.
    double lastStepMs() const { return lastMs_; }
    int lastDropCount() const { return static_cast<int>(drops_.size()); }
    int lastPairCount() const { return pass_.pairCount(); }

    void onFixedStep(float dt) override;

  private:
    eng::Engine& engine_;
    std::vector<Member> members_;
    eng::Ref<LiquidLayer> layer_;
    std::vector<std::size_t> memberOf_;  // this step's drops' places in members_
    std::vector<FlowDrop> drops_;
    FlowMaterial materials_[2];
    FlowPass pass_;
    bool enabled_ = true;
    double lastMs_ = 0.0;
};
