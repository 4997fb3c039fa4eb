/*
 * Describes the 3D components to the registry: a name for each type, and for its fields a name, a
 * member pointer and, for many numeric ones, a range check. The ranges are wider than sensible
 * values; they hold off extremes, while finer corrections are left to the code that uses the
 * fields. Fields without a check must be handled by their users.
 */
#include "platform/world3d/World3DTypes.h"

#include "platform/core/Registry.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/Collider3D.h"
#include "platform/world3d/NavAgent.h"
#include "platform/world3d/TerrainSurface.h"
#include "platform/world3d/TopView3D.h"

namespace eng {

namespace {
// Sizes and distances in world units, and where things may be: Bullet's shapes and the
// navigation mesh's grid (cells over the walkable bounds) stay within what they can hold.
constexpr float kExtent = 1.0e4f;
// Bounds positions such as a collider's centre, whereas kExtent bounds sizes, radii and distances.
constexpr float kCoordinate = limits::kMaxCoordinate;
}  // namespace

// CapsuleMover's casts are needed because naming an inherited member yields a pointer to a member
// of the base class, not of CapsuleMover.
void registerWorld3DTypes(Registry& registry) {
    // Negative sizes pass these checks and are dealt with when the Bullet shape is built: a box
    // takes the absolute value, and a sphere of radius -0.5 at scale 1 ends up at 0.0001. Triangle
    // indices have no check here; the shape builder skips triangles that point outside the vertex
    // list.
    registry.add<Collider3D>("Collider3D")
        .field("shape", &Collider3D::shape)
        .field("center", &Collider3D::center, checks::within<3>(kCoordinate))
        .field("size", &Collider3D::size, checks::within<3>(kExtent))
        .field("radius", &Collider3D::radius, checks::between(-kExtent, kExtent))
        .field("height", &Collider3D::height, checks::between(-kExtent, kExtent))
        .field("vertices", &Collider3D::vertices, checks::pointsWithin<3>(kExtent, 100000))
        .field("triangles", &Collider3D::triangles)
        .field("isTrigger", &Collider3D::isTrigger)
        .field("isStatic", &Collider3D::isStatic);
    // A mover is a capsule: only the fields that mean something for it.
    registry.add<CapsuleMover>("CapsuleMover")
        .field("height", static_cast<float CapsuleMover::*>(&CapsuleMover::height),
               checks::between(0.0f, kExtent))
        .field("radius", static_cast<float CapsuleMover::*>(&CapsuleMover::radius),
               checks::between(0.0f, kExtent))
        .field("center", static_cast<glm::vec3 CapsuleMover::*>(&CapsuleMover::center),
               checks::within<3>(kCoordinate))
        .field("stepOffset", &CapsuleMover::stepOffset, checks::between(0.0f, kExtent))
        .field("slopeLimit", &CapsuleMover::slopeLimit, checks::between(0.0f, 90.0f))
        .field("skinWidth", &CapsuleMover::skinWidth, checks::between(0.0f, kExtent))
        .field("isTrigger", static_cast<bool CapsuleMover::*>(&CapsuleMover::isTrigger));
    // Only settings are listed. Path state such as corners and polygon references is tied to the
    // current navigation mesh and is reset whenever that is rebuilt. baseOffset alone may be
    // negative.
    registry.add<NavAgent>("NavAgent")
        .field("speed", &NavAgent::speed, checks::between(0.0f, kExtent))
        .field("angularSpeed", &NavAgent::angularSpeed, checks::between(0.0f, 1.0e6f))
        .field("stoppingDistance", &NavAgent::stoppingDistance, checks::between(0.0f, kExtent))
        .field("radius", &NavAgent::radius, checks::between(0.0f, kExtent))
        .field("height", &NavAgent::height, checks::between(0.0f, kExtent))
        .field("baseOffset", &NavAgent::baseOffset, checks::between(-kExtent, kExtent))
        .field("updateRotation", &NavAgent::updateRotation);
    registry.add<AnimParams>("AnimParams")
        .field("bools", &AnimParams::bools)
        .field("triggers", &AnimParams::triggers)
        .field("speed", &AnimParams::speed)
        .field("boolValues", &AnimParams::boolValues, false)
        .field("triggerCounts", &AnimParams::triggerCounts, false);
    // Both map sides are whole numbers capped at 4096, so their product is at most 16,777,216 and
    // fits an int. The terrain's size uses the coordinate limit instead of kExtent.
    registry.add<TerrainSurface>("TerrainSurface")
        .field("size", &TerrainSurface::size, checks::within<2>(kCoordinate))
        .field("mapWidth", &TerrainSurface::mapWidth, checks::wholeBetween(0, 4096))
        .field("mapHeight", &TerrainSurface::mapHeight, checks::wholeBetween(0, 4096))
        .field("weights", &TerrainSurface::weights);
    registry.add<MapMarker>("MapMarker")
        .field("color", &MapMarker::color)
        .field("radius", &MapMarker::radius, checks::between(0.0f, kExtent))
        .field("label", &MapMarker::label);
    // Names its base type, so only the fields TopView3D adds are listed, unlike CapsuleMover,
    // which picks out inherited fields one by one.
    registry.add<TopView3D>("TopView3D")
        .inherits<WorldVisual>()
        .field("showPaths", &TopView3D::showPaths)
        .field("showDebugLines", &TopView3D::showDebugLines)
        .field("showLabels", &TopView3D::showLabels)
        .field("pointerMoves", &TopView3D::pointerMoves);
}

}  // namespace eng
