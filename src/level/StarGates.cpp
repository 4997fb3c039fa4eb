/*
 * Finds the star colliders once at start, gives each a ring and a light as child objects, and from
 * then on compares the current stroke with every gate late in each frame. onLateFrame() works out
 * which stroke points are new, pencilCrosses() tests them, and twinkle() turns the resulting glow
 * into colour, size and visibility. The frame's order matters: newFrom_ is set before the gates
 * are tested, and seenPoints_ moves on only after all of them have been.
 */
#include "level/StarGates.h"

#include <algorithm>
#include <cmath>

#include "level/LineMaker.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/WorldVisuals.h"

namespace {

constexpr float kRingPixelsPerUnit = 60.0f;
constexpr int kStarSortingOrder = 4;  // the levels' stars, when a star has no picture of its own

// Projects p onto the line and clamps to the segment's ends: for a (0,0), b (4,0) and p (2,1), t
// is 0.5 and the distance 1. Two equal points have no length to divide by, so t stays 0 and the
// distance is to that point.
float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

eng::SpriteView& addPicture(eng::Engine& e, eng::Object& star, const char* name,
                            const std::string& sprite, int sortingOrder) {
    eng::Object& o = e.createObject(name, &star);
    auto& view = o.add<eng::SpriteView>();
    view.setSprite(sprite);
    view.pixelsPerUnit = kRingPixelsPerUnit;
    view.sortingOrder = sortingOrder;
    return view;
}

}  // namespace

void StarGates::onStart() {
    lines_ = engine().findOfType<LineMaker>();
    for (eng::Object* o : engine().allObjects()) {
        if (o->name().find("Star") == std::string::npos) continue;
        // The canvas's stars are pictures; only a collider is a gate the pencil passes.
        const eng::Collider2D* collider = o->get<eng::Collider2D>();
        if (!collider) continue;
        const glm::vec3 s = o->lossyScale();
        // The larger axis decides, and abs() keeps a mirrored star's radius positive. A circle of
        // radius 0.4 at scale 2 gives 0.8; any other shape counts as a circle of radius 0.5 before
        // scaling.
        const float scale = std::max(std::abs(s.x), std::abs(s.y));
        const auto* circle = dynamic_cast<const eng::CircleShape2D*>(collider);
        addGate(*o, (circle ? circle->radius() : 0.5f) * scale);
    }
}

void StarGates::addGate(eng::Object& star, float radius) {
    Gate gate;
    gate.star = &star;
    gate.radius = radius;
    // The ring just under the star's own picture, the light just over it.
    const eng::SpriteView* own = star.get<eng::SpriteView>();
    const int order = own ? own->sortingOrder : kStarSortingOrder;
    gate.ring = &addPicture(engine(), star, "GateRing", ringSprite, order - 1);
    eng::SpriteView& lit = addPicture(engine(), star, "GateLight", litSprite, order + 1);
    // Starts inactive; twinkle() switches it on once there is glow to show.
    lit.object().setActive(false);
    gate.lit = &lit;
    gates_.push_back(gate);
}

const StarGates::Gate* StarGates::gateOf(const eng::Object& star) const {
    for (const Gate& g : gates_)
        if (g.star.get() == &star) return &g;
    return nullptr;
}

bool StarGates::pencilCrosses(glm::vec2 centre, float radius) const {
    const LineMaker* lm = lines_.get();
    // An invalid start or a released pointer lights nothing, even if the stroke's points are still
    // there.
    if (!lm || lm->INVALID_START || !engine().input().pointerHeld()) return false;
    const std::vector<glm::vec2>& pts = lm->thisLinePoints;
    if (pts.empty()) return false;
    // The tip is tested apart from the new segments, so a pencil resting inside a star keeps it
    // lit in frames that add no points.
    if (glm::distance(pts.back(), centre) <= radius) return true;
    // Begins with the segment that joins the last seen point to the first new one. With 5 points
    // seen and 8 now, i runs from 5 to 7 and the first segment is points 4 to 5. The minimum of 1
    // keeps i - 1 valid for a fresh stroke.
    for (std::size_t i = std::max<std::size_t>(newFrom_, 1); i < pts.size(); ++i)
        if (distanceToSegment(centre, pts[i - 1], pts[i]) <= radius) return true;
    return false;
}

void StarGates::twinkle(Gate& gate, int index) {
    // Each star on its own beat, slow and slight: a gentle shimmer, not a blink.
    const float t = engine().time().time();
    const float phase = static_cast<float>(index) * 1.7f;
    const float wave = std::sin(t * 2.4f + phase);
    if (eng::SpriteView* ring = gate.ring.get()) {
        // Unlit, the ring's alpha swings between 0.35 and 0.85; full glow adds 0.35, and the sum
        // is capped at 1. The size likewise goes from 0.95 to 1.05 when unlit and up to 1.23 at
        // full glow.
        const float lift = gate.glow * 0.35f;
        ring->color.a = std::min(1.0f, 0.6f + 0.25f * wave + lift);
        const float size = 1.0f + 0.05f * wave + 0.18f * gate.glow;
        ring->object().setLocalScale(glm::vec3(size, size, 1.0f));
    }
    if (eng::SpriteView* lit = gate.lit.get()) {
        lit->color.a = gate.glow;
        // setActive() is called only when the state has to change, not on every frame.
        if (lit->object().activeSelf() != (gate.glow > 0.0f))
            lit->object().setActive(gate.glow > 0.0f);
    }
}

void StarGates::onLateFrame() {
    const LineMaker* lm = lines_.get();
    const std::size_t count = lm ? lm->thisLinePoints.size() : 0;
    if (count < seenPoints_) seenPoints_ = 0;  // a new stroke began
    newFrom_ = seenPoints_;
    const float dt = engine().time().deltaTime();
    litCount = 0;
    int index = 0;
    for (Gate& gate : gates_) {
        const eng::Object* star = gate.star.get();
        if (!star) continue;
        const glm::vec3 c = star->position();
        gate.isLit = pencilCrosses({c.x, c.y}, gate.radius);
        if (gate.isLit) {
            gate.glow = 1.0f;
            ++litCount;
        } else {
            // Falls linearly: a frame of 0.06 s takes off 0.1, so the light is out after ten such
            // frames.
            gate.glow = std::max(0.0f, gate.glow - dt / kFadeSeconds);
        }
        // Only stars that still exist advance the index, so the phases of later stars shift when
        // an earlier one is gone.
        twinkle(gate, index++);
    }
    seenPoints_ = count;
}

void registerStarGates(eng::Registry& registry) {
    registry.add<StarGates>("StarGates")
        .field("ringSprite", &StarGates::ringSprite)
        .field("litSprite", &StarGates::litSprite)
        .field("litCount", &StarGates::litCount);
}
