/*
 * Binds the level-play components to the names by which the registry knows them, pairing each text
 * name with a member pointer. Four types are listed here, while ParticleLook and LiquidLayer are
 * added through their own functions. GlassFill, GlassOut, GuideHand and LevelOutcome also have
 * registration functions, but these are not called from here.
 */
#include "level/LevelTypes.h"

#include "level/DynamicParticle.h"
#include "level/GamePlayManager.h"
#include "level/LineMaker.h"
#include "level/LiquidLayer.h"
#include "level/ParticleGenerator.h"
#include "level/ParticleLook.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

// A text name and its C++ member are tied together only by these lines. Renaming a member leaves
// the registered name as it was, whereas editing the text changes the name that data or calls by
// name must use.
void registerLevelTypes(eng::Registry& r) {
    // LineMaker's hit is left out: NoColliderBetween clears it at the start of each test, so a
    // value set beforehand would not survive.
    r.add<LineMaker>("LineMaker")
        .field("isValid", &LineMaker::isValid)
        .field("lineRenderer", &LineMaker::lineRenderer)
        .field("mousePos", &LineMaker::mousePos)
        .field("position1", &LineMaker::position1)
        .field("position2", &LineMaker::position2)
        .field("linePhysicsMaterial", &LineMaker::linePhysicsMaterial)
        .field("lineMaterial", &LineMaker::lineMaterial)
        .field("currentLine", &LineMaker::currentLine)
        .field("currentBody", &LineMaker::currentBody)
        .field("thisLinePoints", &LineMaker::thisLinePoints)
        .field("allLines", &LineMaker::allLines)
        .field("INVALID_START", &LineMaker::INVALID_START)
        .field("isStatic", &LineMaker::isStatic)
        .field("error", &LineMaker::error)
        .method("MakeStatic", &LineMaker::MakeStatic);

    // SetLifeTime is registered as a method, so its text name must be kept along with the field
    // names.
    r.add<DynamicParticle>("DynamicParticle")
        .field("currentState", &DynamicParticle::currentState)
        .field("GAS_FLOATABILITY", &DynamicParticle::GAS_FLOATABILITY)
        .field("particleLifeTime", &DynamicParticle::particleLifeTime)
        .field("startTime", &DynamicParticle::startTime)
        .field("gas", &DynamicParticle::gas)
        .field("GasCol", &DynamicParticle::GasCol)
        .field("scaleValue", &DynamicParticle::scaleValue)
        .field("sr", &DynamicParticle::sr)
        .field("rigid", &DynamicParticle::rigid)
        .field("collider", &DynamicParticle::collider)
        .method("SetLifeTime", &DynamicParticle::SetLifeTime);

    // LevelOutcome looks this component up by its C++ type and reads enabled(), so that check does
    // not depend on the names given here.
    r.add<ParticleGenerator>("ParticleGenerator")
        .field("SPAWN_INTERVAL", &ParticleGenerator::SPAWN_INTERVAL)
        .field("lastSpawnTime", &ParticleGenerator::lastSpawnTime)
        .field("PARTICLE_LIFETIME", &ParticleGenerator::PARTICLE_LIFETIME)
        .field("particleForce", &ParticleGenerator::particleForce)
        .field("particlesState", &ParticleGenerator::particlesState)
        .field("particlesParent", &ParticleGenerator::particlesParent)
        .method("TapClose", &ParticleGenerator::TapClose);

    registerParticleLook(r);
    registerLiquidLayer(r);

    // GlassFill and LevelOutcome read several of these members directly in C++, so changing a
    // member's type or meaning affects them as well as the registered data. inkLevel is not
    // registered because GlassFill calls it directly.
    r.add<GamePlayManager>("GamePlayManager")
        .field("Pencil", &GamePlayManager::Pencil)
        .field("SurpriseGlass", &GamePlayManager::SurpriseGlass)
        .field("HappyGlass", &GamePlayManager::HappyGlass)
        .field("PenCapacity", &GamePlayManager::PenCapacity)
        .field("PenPercent", &GamePlayManager::PenPercent)
        .field("Hint", &GamePlayManager::Hint)
        .field("Star1", &GamePlayManager::Star1)
        .field("Star2", &GamePlayManager::Star2)
        .field("Star3", &GamePlayManager::Star3)
        .field("LevComp", &GamePlayManager::LevComp)
        .field("Obs", &GamePlayManager::Obs)
        .field("waterTap", &GamePlayManager::waterTap)
        .field("Glass", &GamePlayManager::Glass)
        .field("LastMosPos", &GamePlayManager::LastMosPos)
        .field("allowDrawing", &GamePlayManager::allowDrawing)
        .field("clickCont", &GamePlayManager::clickCont)
        .field("hint_used", &GamePlayManager::hint_used)
        .method("ShowHint", &GamePlayManager::ShowHint);
}
