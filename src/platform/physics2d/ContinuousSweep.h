#pragma once
// When a continuous body needs Box2D's time-of-impact sweep: only when something moves relative
// to it far enough within a step to pass half way through the thinner of the two shapes. Slower
// than that, the discrete contacts already keep the shapes apart.
#include <box2d/box2d.h>

namespace eng::physics2d {

// Two shapes moving relative to each other by less than this share of the sum of their half
// thicknesses in a step cannot pass each other's middle in it: the discrete contact holds them.
constexpr float kSweepShare = 0.5f;

/// Half of the thinnest dimension of a shape: how far it can be entered before its far side.
float thinness(const b2Shape& s);

/// How far any point of the fixture can move in a step: linear motion plus turning about the
/// body's centre, bounded by the fixture's box.
float motionBound(const b2Fixture& f, float dt);

/// A bound on how far the fixtures can move relative to each other in a step: their relative
/// linear motion plus what each one's turning adds.
float relativeMotion(const b2Fixture& a, const b2Fixture& b, float dt);

/// Whether the two fixtures may pass through each other's middle within a step of `dt`.
bool canPassThrough(const b2Fixture& a, const b2Fixture& b, float dt);

/// Whether a continuous body must be swept: some non-continuous dynamic fixture of `world` near
/// one of its fixtures can pass through that fixture within the step. `fastest` bounds the
/// motion of any other body that can reach it.
bool needsSweep(b2World& world, const b2Body& own, float fastest, float dt);

}  // namespace eng::physics2d
