/*
 * Follows the pointer each frame and grows one stroke at a time. onFrame updates the anchor and
 * isValid first, then the marker, then the line, since both later steps depend on that result.
 * Points and disabled boxes gather under currentLine while the pointer is held; on release
 * completeLine turns them into one body and records it in allLines. INVALID_START suppresses the
 * whole stroke when the press began over the UI.
 */
#include "level/LineMaker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/PointerQuery.h"

namespace {

// Turns the local x axis towards the direction: (0, 1) gives 90 degrees about z. Only the angle
// matters, and callers skip a zero vector.
glm::quat rotationAlong(glm::vec2 dir) {
    const float angle = std::atan2(dir.y, dir.x);
    return glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace

void LineMaker::onFrame() {
    const glm::vec3 p3 = eng::pointerWorldPoint(engine());
    const glm::vec2 p{p3.x, p3.y};
    const eng::Input& in = engine().input();

    mousePos = p;
    position2 = p;
    if (in.pointerDown()) {
        position1 = p;
        position2 = p;
    } else if (in.pointerHeld()) {
        position2 = p;
        // position1 is the last point reached by a clear path. With a wall at x = 1 and the finger
        // moved from (0, 0) to (2, 0), it stays at (0, 0), and drawing resumes only where the
        // finger can be reached from there in a straight line.
        if (NoColliderBetween(position1, p)) position1 = p;
    }
    isValid = NoColliderBetween(position1, position2);
    updateMarker();
    ManageLine();
}

void LineMaker::updateMarker() {
    if (!error) error = engine().find("Error");
    eng::Object* marker = error.get();
    if (!marker) return;
    const eng::Input& in = engine().input();
    if (in.pointerHeld() && !INVALID_START && !isValid) {
        const glm::vec2 span = position1 - position2;
        const float length = glm::length(span);
        // The marker is centred on the gap and stretched along x: for (0, 0) to (2, 0) it sits at
        // (1, 0) with x scale 2.
        marker->setPosition(glm::vec3((position1 + position2) * 0.5f, 0.0f));
        if (length > 0.0f) marker->setRotation(rotationAlong(span / length));
        marker->setLocalScale(glm::vec3(length, kLineWidth, 0.0f));
        marker->setActive(true);
    } else if (marker->activeInHierarchy()) {
        marker->setActive(false);
    }
}

void LineMaker::CreateLine(glm::vec2 /*mousePosition*/) {
    eng::Object& line = engine().createObject("Line");
    line.setTag("Line");
    auto& drawing = line.add<eng::PolylineView>();
    drawing.useWorldSpace = false;  // the drawing moves with the body once it has one
    drawing.widthStart = kLineWidth;
    drawing.widthEnd = kLineWidth;
    drawing.colorStart = eng::Color::white();
    drawing.colorEnd = eng::Color::white();
    drawing.materialTint = lineMaterial;
    drawing.setPointCount(0);
    lineRenderer = &drawing;
    currentLine = &line;
}

bool LineMaker::NoColliderBetween(glm::vec2 startPos, glm::vec2 destPos) {
    auto& physics = eng::Physics2D::install(engine());
    const glm::vec2 delta = destPos - startPos;
    const float distance = glm::length(delta);
    hit = {};
    // The default ray-cast layers: everything but "Ignore Raycast".
    const std::uint32_t mask = eng::kAllLayers & ~physics.layerMask({"Ignore Raycast"});
    std::optional<eng::RayHit2D> first;
    // A zero distance has no direction to divide out, so no ray is cast and the path counts as
    // clear. This is the case right after a press, when both ends are equal.
    if (distance > 0.0f) first = physics.raycast(startPos, delta / distance, distance, mask);
    if (!first || !first->collider) return true;
    hit.collider = first->collider;
    hit.point = first->point;
    hit.distance = first->distance;
    const eng::Object& other = first->collider->object();
    // Any name containing the text passes, such as "Star1".
    if (other.name().find("Star") != std::string::npos) return true;
    return other.compareTag("Line");
}

void LineMaker::ManageLine() {
    const eng::Input& in = engine().input();
    if (in.pointerDown()) {
        if (eng::pointerIsOverUi(engine())) INVALID_START = true;
        // No point is stored on the press itself; the first one comes with a held frame.
        CreateLine(mousePos);
    } else if (in.pointerHeld() && !INVALID_START && isValid &&
               std::find(thisLinePoints.begin(), thisLinePoints.end(), mousePos) ==
                   thisLinePoints.end()) {
        thisLinePoints.push_back(mousePos);
        const int n = static_cast<int>(thisLinePoints.size());
        if (eng::PolylineView* drawing = lineRenderer.get()) {
            // Points are world positions written into a local-space drawing, so the line object
            // must stay unmoved and unrotated at the origin until release.
            drawing->setPointCount(n);
            drawing->setPoint(n - 1, glm::vec3(mousePos, 0.0f));
        }
        // Each point after the first adds one box, so n points make n - 1 segments.
        if (n >= 2) addSegment(thisLinePoints[n - 2], thisLinePoints[n - 1]);
    }
    if (in.pointerUp()) {
        if (!INVALID_START && currentLine) completeLine();
        INVALID_START = false;
    }
}

void LineMaker::addSegment(glm::vec2 a, glm::vec2 b) {
    eng::Object* line = currentLine.get();
    if (!line) return;
    const glm::vec2 ab = b - a;
    const float length = glm::length(ab);
    eng::Object& seg = engine().createObject("Collider", nullptr, true);
    seg.setTag("Line");
    seg.setPosition(glm::vec3((a + b) * 0.5f, 0.0f));
    if (length > 0.0f) seg.setRotation(rotationAlong(ab / length));
    seg.setParent(line, true);
    auto& box = seg.add<eng::BoxShape2D>();
    // The length lies along local x, matching the rotation above. Points 0.005 apart still get a
    // box 0.02 long.
    box.setSize({std::max(length, kMinSegmentLength), kColliderThickness});
    box.setMaterial(linePhysicsMaterial);
    box.setEnabled(false);  // a stroke under way touches nothing until it is released
    engine().activate(seg);
}

void LineMaker::completeLine() {
    eng::Object& line = *currentLine;
    eng::Body2DDef def;
    def.type = eng::BodyType2D::Dynamic;
    def.mass = kLineMass;
    def.continuous = true;
    auto& body = line.add<eng::Body2D>(def);
    currentBody = &body;
    // Left in place, the old points would join the next stroke to this one with a box.
    thisLinePoints.clear();
    std::vector<eng::BoxShape2D*> boxes;
    line.collectInChildren(boxes, true);
    // The boxes are switched on only after the body exists, so they start touching things as parts
    // of it.
    for (auto* box : boxes)
        box->setEnabled(true);
    allLines.push_back(currentBody);
    currentLine.reset();
}

void LineMaker::MakeStatic() {
    if (isStatic) return;
    isStatic = true;
    // A stroke still being drawn is not in the list yet, and isStatic blocks a later pass, so it
    // becomes and stays dynamic on release.
    for (auto& ref : allLines)
        if (eng::Body2D* body = ref.get()) body->setBodyType(eng::BodyType2D::Static);
}
