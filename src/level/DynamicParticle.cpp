/*
 * Runs one drop of liquid from creation to its end. onCreate enrols it with the shared drop
 * services and caches its sprite, body and collider; collisions then change its state or heat it,
 * and onFrame lifts gas and shrinks heated drops. Boiling and heating are separate: SetState sets
 * the state, while heat() sets the gas flag that shrink() waits for.
 */
#include "level/DynamicParticle.h"

#include "level/LiquidFlow.h"
#include "level/LostDrops.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"

void DynamicParticle::onCreate() {
    LostDrops::install(engine()).track(*this);
    sr = object().get<eng::SpriteView>();
    rigid = object().get<eng::Body2D>();
    collider = object().get<eng::Collider2D>();
    LiquidFlow::install(engine()).join(*this);
    // Comes after the body is cached, so that SetState can set its gravity. A state other than
    // NONE is kept as it is, without entry effects.
    if (currentState == STATES::NONE) SetState(STATES::WATER);
}

void DynamicParticle::SetState(STATES newState) {
    // Entering the same state twice does nothing, so the lifetime is not halved again.
    if (newState == currentState) return;
    eng::Body2D* body = rigid.get();
    switch (newState) {
        case STATES::WATER:
            if (body) body->setGravityScale(1.0f);
            break;
        case STATES::GAS: {
            // Boiled drops shrink in half the time once heated: 3 seconds becomes 1.5.
            particleLifeTime *= 0.5f;
            if (body) body->setGravityScale(0.0f);
            const int layer = engine().project().layerIndex("Gas");
            if (layer >= 0) object().setLayer(layer);
            break;
        }
        case STATES::LAVA:
            if (body) body->setGravityScale(0.3f);
            break;
        case STATES::NONE:
            engine().destroy(object());
            // Returns rather than breaks, so a drop being destroyed keeps its old state and
            // velocity.
            return;
    }
    currentState = newState;
    if (body) body->setVelocity({0.0f, 0.0f});
}

void DynamicParticle::onFrame() {
    switch (currentState) {
        case STATES::GAS:
            // Gas has no gravity, so this force is what lifts it; it stops once the upward speed
            // reaches 50.
            if (eng::Body2D* body = rigid.get(); body && body->velocity().y < 50.0f)
                body->addForce({0.0f, GAS_FLOATABILITY});
            shrink();
            break;
        case STATES::WATER:
        case STATES::LAVA:
            shrink();
            break;
        case STATES::NONE:
            break;
    }
}

void DynamicParticle::shrink() {
    // Set by heat(), not by entering STATES::GAS; a boiled drop that was never heated keeps its
    // size.
    if (!gas) return;
    // A lifetime of zero or less means gone at once (and never a 0/0 scale).
    const float f = particleLifeTime > 0.0f
                        ? 1.0f - (engine().time().time() - startTime) / particleLifeTime
                        : 0.0f;
    // With a lifetime of 3, a drop heated at time 10 has scale 0.5 at 11.5 and is destroyed at 13.
    scaleValue = f;
    if (f <= 0.0f) {
        engine().destroy(object());
        return;
    }
    object().setLocalScale({f, f, 0.0f});
}

void DynamicParticle::onCollisionBegin(const eng::Collision2D& collision) {
    eng::Object* other = collision.object;
    if (!other) return;
    if (currentState == STATES::WATER && other->compareTag("DynamicParticle")) {
        const auto* lava = other->get<DynamicParticle>();
        // Only the water side reacts; the lava drop's own handler changes nothing here.
        if (lava && lava->currentState == STATES::LAVA) SetState(STATES::GAS);
    }
    // Checked apart from the state, so water, gas and lava can all be heated.
    if (other->compareTag("Hot")) heat();
}

void DynamicParticle::heat() {
    startTime = engine().time().time();
    gas = true;
    if (eng::SpriteView* sprite = sr.get()) {
        sprite->color = GasCol;
        sprite->sortingOrder = 3;
    }
    if (eng::Body2D* body = rigid.get()) {
        body->setVelocity({0.0f, 0.0f});
        body->setGravityScale(-0.5f);
    }
    if (eng::Collider2D* c = collider.get()) c->setEnabled(false);
}
