#include "level/ParticleLook.h"

#include "level/DynamicParticle.h"
#include "level/LiquidFlow.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

ParticleLook::Look ParticleLook::LookOf(const DynamicParticle& p) {
    // Heating wins over the state: a heated drop of any kind is on its way out as steam.
    if (p.gas) return Look::Heated;
    switch (p.currentState) {
        case DynamicParticle::STATES::LAVA:
            return Look::Lava;
        case DynamicParticle::STATES::GAS:
            return Look::Gas;
        case DynamicParticle::STATES::WATER:
        case DynamicParticle::STATES::NONE:
            break;
    }
    return Look::Water;
}

const eng::SpriteRef& ParticleLook::spriteFor(Look look) const {
    switch (look) {
        case Look::Lava:
            return lavaSprite;
        case Look::Gas:
            return gasSprite;
        case Look::Heated:
            return heatedSprite;
        case Look::Water:
            break;
    }
    return waterSprite;
}

void ParticleLook::onCreate() {
    if (!view) view = object().get<eng::SpriteView>();
    if (!particle) particle = object().get<DynamicParticle>();
    apply();
}

void ParticleLook::onLateFrame() {
    apply();
}

void ParticleLook::apply() {
    eng::SpriteView* sprite = view.get();
    const DynamicParticle* p = particle.get();
    if (!sprite || !p) return;
    // A liquid layer draws every drop; the drop's own picture stays as the rules set it, unseen.
    const LiquidFlow* flow = engine().findService<LiquidFlow>();
    const bool own = !(flow && flow->layerDraws());
    if (sprite->enabled() != own) sprite->setEnabled(own);
    const eng::SpriteRef& want = spriteFor(LookOf(*p));
    // An empty picture path keeps whatever the sprite already shows.
    if (want.path.empty() || sprite->sprite.path == want.path) return;
    sprite->setSprite(want.path);
}

void registerParticleLook(eng::Registry& registry) {
    registry.add<ParticleLook>("ParticleLook")
        .field("waterSprite", &ParticleLook::waterSprite)
        .field("lavaSprite", &ParticleLook::lavaSprite)
        .field("gasSprite", &ParticleLook::gasSprite)
        .field("heatedSprite", &ParticleLook::heatedSprite)
        .field("view", &ParticleLook::view)
        .field("particle", &ParticleLook::particle);
}
