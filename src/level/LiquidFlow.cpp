#include "level/LiquidFlow.h"

#include <chrono>

#include "level/DynamicParticle.h"
#include "level/LiquidLayer.h"
#include "platform/physics2d/Physics2D.h"

namespace {

// A tap makes one drop a frame at one spot: for its first steps a stream is far denser than any
// resting liquid, and pressure would burst it into spray. A third of a second spreads it out.
constexpr int kFreshSteps = 20;

FlowMaterial water() {
    FlowMaterial m;
    // Pressure only where drops crowd closer than resting side by side, so the liquid keeps its
    // volume (a glass still holds what it held) and lies level instead of heaping.
    m.restDensity = 1.1f;
    m.stiffness = 300.0f;
    m.nearStiffness = 30.0f;
    m.damping = 0.2f;
    m.stir = 0.1f;
    return m;
}

// Lava: thicker, so it creeps and keeps together where water runs and spreads.
FlowMaterial lava() {
    FlowMaterial m = water();
    m.viscosity = 2.0f;
    m.smoothing = 0.25f;
    m.damping = 1.5f;
    return m;
}

}  // namespace

LiquidFlow& LiquidFlow::install(eng::Engine& engine) {
    if (auto* s = engine.findService<LiquidFlow>()) return *s;
    return engine.addService(std::make_unique<LiquidFlow>(engine));
}

LiquidFlow::LiquidFlow(eng::Engine& engine) : engine_(engine) {
    materials_[kWater] = water();
    materials_[kLava] = lava();
}

void LiquidFlow::join(DynamicParticle& drop) {
    members_.push_back({eng::Ref<DynamicParticle>(&drop), 0.0f});
}

void LiquidFlow::setLayer(LiquidLayer* layer) {
    layer_ = layer;
}

bool LiquidFlow::layerDraws() const {
    const LiquidLayer* l = layer_.get();
    return l && l->isActiveAndEnabled() && !l->object().destroyRequested();
}

void LiquidFlow::onFixedStep(float dt) {
    const auto start = std::chrono::steady_clock::now();
    drops_.clear();
    memberOf_.clear();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < members_.size(); ++k) {
        DynamicParticle* d = members_[k].drop.get();
        if (!d) continue;
        members_[kept++] = members_[k];
        if (d->currentState == DynamicParticle::STATES::GAS && members_[kept - 1].gasSince < 0.0f)
            members_[kept - 1].gasSince = engine_.time().time();
        if (!enabled_ || d->gas || !d->isActiveAndEnabled() || d->object().destroyRequested())
            continue;
        int material = -1;
        if (d->currentState == DynamicParticle::STATES::WATER) material = kWater;
        if (d->currentState == DynamicParticle::STATES::LAVA) material = kLava;
        eng::Body2D* body = d->rigid.get();
        if (members_[kept - 1].steps++ < kFreshSteps) continue;
        if (material < 0 || !body || !body->simulated()) continue;
        drops_.push_back(
            {body->position(), body->velocity(), material, members_[kept - 1].stirred});
        memberOf_.push_back(kept - 1);
    }
    members_.resize(kept);
    if (!drops_.empty()) {
        pass_.step(drops_, materials_, dt);
        for (std::size_t k = 0; k < drops_.size(); ++k) {
            Member& m = members_[memberOf_[k]];
            m.stirred = drops_[k].stirred;
            m.drop->rigid->setVelocity(drops_[k].velocity);
        }
    }
    lastMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
