#include "platform/world3d/World3DTypes.h"

#include "platform/core/Registry.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/Collider3D.h"
#include "platform/world3d/NavAgent.h"
#include "platform/world3d/TerrainSurface.h"
#include "platform/world3d/TopView3D.h"

namespace eng {

void registerWorld3DTypes(Registry& registry) {
    registry.add<Collider3D>("Collider3D")
        .field("shape", &Collider3D::shape)
        .field("center", &Collider3D::center)
        .field("size", &Collider3D::size)
        .field("radius", &Collider3D::radius)
        .field("height", &Collider3D::height)
        .field("vertices", &Collider3D::vertices)
        .field("triangles", &Collider3D::triangles)
        .field("isTrigger", &Collider3D::isTrigger)
        .field("isStatic", &Collider3D::isStatic);
    // A mover is a capsule: only the fields that mean something for it.
    registry.add<CapsuleMover>("CapsuleMover")
        .field("height", static_cast<float CapsuleMover::*>(&CapsuleMover::height))
        .field("radius", static_cast<float CapsuleMover::*>(&CapsuleMover::radius))
        .field("center", static_cast<glm::vec3 CapsuleMover::*>(&CapsuleMover::center))
        .field("stepOffset", &CapsuleMover::stepOffset)
        .field("slopeLimit", &CapsuleMover::slopeLimit)
        .field("skinWidth", &CapsuleMover::skinWidth)
        .field("isTrigger", static_cast<bool CapsuleMover::*>(&CapsuleMover::isTrigger));
    registry.add<NavAgent>("NavAgent")
        .field("speed", &NavAgent::speed)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("baseOffset", &NavAgent::baseOffset)
        .field("updateRotation", &NavAgent::updateRotation);
    registry.add<AnimParams>("AnimParams")
        .field("bools", &AnimParams::bools)
        .field("triggers", &AnimParams::triggers)
        .field("speed", &AnimParams::speed)
        .field("boolValues", &AnimParams::boolValues, false)
        .field("triggerCounts", &AnimParams::triggerCounts, false);
    registry.add<TerrainSurface>("TerrainSurface")
        .field("size", &TerrainSurface::size)
        .field("mapWidth", &TerrainSurface::mapWidth)
        .field("mapHeight", &TerrainSurface::mapHeight)
        .field("weights", &TerrainSurface::weights);
    registry.add<MapMarker>("MapMarker")
        .field("color", &MapMarker::color)
        .field("radius", &MapMarker::radius)
        .field("label", &MapMarker::label);
    registry.add<TopView3D>("TopView3D")
        .inherits<WorldVisual>()
        .field("showPaths", &TopView3D::showPaths)
        .field("showDebugLines", &TopView3D::showDebugLines)
        .field("showLabels", &TopView3D::showLabels)
        .field("pointerMoves", &TopView3D::pointerMoves);
}

}  // namespace eng
