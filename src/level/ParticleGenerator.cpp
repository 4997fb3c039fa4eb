/*
 * Emits drops from the tap's position while enabled: onStart() schedules the close and starts the
 * sound, onFrame() calls spawn() when the interval has passed, and TapClose() ends both.
 */
#include "level/ParticleGenerator.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/scene/SceneLoader.h"

void ParticleGenerator::onStart() {
    invoke("TapClose", kRunSeconds);
    if (auto* sound = object().get<eng::AudioSource>()) sound->play();
}

void ParticleGenerator::onFrame() {
    // At most one drop a frame: at 60 frames a second each frame outlasts the 0.01 s interval,
    // while faster frames are held back by it. The lowest float as starting value lets the first
    // frame spawn.
    if (lastSpawnTime + SPAWN_INTERVAL < engine().time().time()) spawn();
}

void ParticleGenerator::spawn() {
    eng::Object& particle = engine().scenes().instantiate("DynamicParticle");
    if (auto* body = particle.get<eng::Body2D>())
        body->addForce({particleForce.x, particleForce.y});
    if (auto* dp = particle.get<DynamicParticle>()) {
        dp->SetLifeTime(PARTICLE_LIFETIME);
        dp->SetState(particlesState);
    }
    const glm::vec3 tap = object().position();
    eng::Random& rng = engine().random();
    particle.setPosition({rng.range(tap.x - kSpread, tap.x + kSpread),
                          rng.range(tap.y - kSpread, tap.y + kSpread), 0.0f});
    particle.setParent(particlesParent.get(), true);
    lastSpawnTime = engine().time().time();
}

void ParticleGenerator::TapClose() {
    if (auto* sound = object().get<eng::AudioSource>()) sound->stop();
    setEnabled(false);
}
