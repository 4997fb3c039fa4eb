#pragma once
// The values the 2D physics components accept. Beyond them Box2D's own checks fail (a mass or
// inertia overflowing to infinity, an inertia rounding to zero) or the simulation turns to NaN.
// The scene loader refuses values outside with their place; setters treat them as programmer
// errors.
#include <cstddef>

namespace eng::physics2d {

constexpr float kMaxMass = 1.0e6f;
constexpr float kMaxDensity = 1.0e6f;
constexpr float kMaxDamping = 1.0e4f;
constexpr float kMaxGravityScale = 1.0e3f;
/// World units per second.
constexpr float kMaxSpeed = 1.0e5f;
/// Degrees per second.
constexpr float kMaxAngularSpeed = 1.0e6f;
/// Sizes, radii, offsets and shape points, in the object's local units.
constexpr float kMaxLocalExtent = 1.0e4f;
/// A shape after its object's scale: beyond this it takes no part (its mass would overflow).
constexpr float kMaxWorldExtent = 1.0e5f;
/// A body's position in the world, any coordinate.
constexpr float kMaxWorldCoordinate = 1.0e6f;
constexpr std::size_t kMaxShapePoints = 1024;
constexpr float kMaxFriction = 1.0e3f;
constexpr float kMaxBounciness = 10.0f;
/// Gravity, any axis, in world units per second squared.
constexpr float kMaxGravity = 1.0e4f;

}  // namespace eng::physics2d
