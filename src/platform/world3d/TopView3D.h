#pragma once
// Draws the 3D world from above in the world pass: the x-z plane through the main camera, with
// world x to the right and world z up the screen. Colliders show their footprints (darker the
// taller), movers and agents their capsules and headings, agents their remaining path, marked
// objects a dot; debug lines from ray queries on request. A pointer press or drag moves the
// object named by pointerMoves to that point of the plane.
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/render/WorldVisuals.h"

namespace eng {

/// A dot in the top view (waypoints, targets).
class MapMarker : public Component {
  public:
    Color color{0.85f, 0.2f, 0.2f, 1.0f};
    float radius = 0.25f;
    /// Written beside the dot; empty for none.
    std::string label;
};

class TopView3D : public WorldVisual {
  public:
    bool showPaths = true;
    bool showDebugLines = false;
    bool showLabels = true;
    /// Moved to the pointer's point of the plane while the pointer is held (y is kept).
    Ref<Object> pointerMoves;

    /// A world point's place on the camera's plane (x, z).
    static glm::vec3 planePoint(glm::vec3 world) { return {world.x, world.z, 0.0f}; }

    void onFrame() override;
    void draw(Painter& painter, const Camera& camera) override;
};

}  // namespace eng
