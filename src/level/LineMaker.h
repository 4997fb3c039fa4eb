#pragma once
// Turns each finger stroke into a solid line: a polyline drawing plus a chain of thin box
// colliders while the finger moves, one dynamic body of mass 300 when it is lifted. A ray test
// refuses points through solid objects; the "Error" marker shows the blocked stretch meanwhile.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Body2D;
class Collider2D;
class PhysicsMaterial2D;
class PolylineView;
}  // namespace eng

/// The first hit of the latest clear-path test (kept weakly: it may outlive its collider).
struct LineHit {
    eng::Ref<eng::Collider2D> collider;
    glm::vec2 point{0.0f};
    float distance = 0.0f;
};

class LineMaker : public eng::Component {
  public:
    static constexpr float kLineWidth = 0.05f;
    static constexpr float kColliderThickness = 0.1f;
    static constexpr float kLineMass = 300.0f;
    /// Shortest box a segment gets: two points a hair apart must not make a degenerate shape.
    static constexpr float kMinSegmentLength = 0.02f;

    bool isValid = false;
    eng::Ref<eng::PolylineView> lineRenderer;
    glm::vec2 mousePos{0.0f};
    glm::vec2 position1{0.0f};
    glm::vec2 position2{0.0f};
    std::shared_ptr<eng::PhysicsMaterial2D> linePhysicsMaterial;
    /// The strokes' render material: a tint over their white drawing (ink by default).
    eng::Color lineMaterial{0.137f, 0.161f, 0.275f, 1.0f};
    eng::Ref<eng::Object> currentLine;
    eng::Ref<eng::Body2D> currentBody;
    std::vector<glm::vec2> thisLinePoints;
    std::vector<eng::Ref<eng::Body2D>> allLines;
    LineHit hit;
    bool INVALID_START = false;
    bool isStatic = false;
    eng::Ref<eng::Object> error;

    void onFrame() override;

    /// Makes a new stroke object with its drawing; the point is not used.
    void CreateLine(glm::vec2 mousePosition);
    /// True when the straight path is clear for drawing: nothing hit, or the first hit is part
    /// of a stroke ("Line" tag) or named with "Star".
    bool NoColliderBetween(glm::vec2 startPos, glm::vec2 destPos);
    void ManageLine();
    /// Freezes every stroke completed so far, once per level.
    void MakeStatic();

  private:
    void updateMarker();
    void addSegment(glm::vec2 a, glm::vec2 b);
    void completeLine();
};
