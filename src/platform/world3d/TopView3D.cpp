/*
 * Draws the 3D world as a flat picture from above and lets a held pointer drag one object over the
 * ground. draw() paints from back to front: colliders, agent paths, markers, bodies with heading
 * and name, then debug lines, so each layer covers the ones before it. Positions go through
 * planePoint and the camera's worldToScreen, while radii are scaled by pixels per unit. Without a
 * World3D service nothing is drawn.
 */
#include "platform/world3d/TopView3D.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/NavAgent.h"
#include "platform/world3d/World3D.h"

namespace eng {

namespace {

// The clamp keeps tall colliders from pushing the colour past b.
Color mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

const Color kLow{0.80f, 0.78f, 0.72f, 1.0f};   // floor-level surfaces
const Color kHigh{0.22f, 0.25f, 0.33f, 1.0f};  // as tall as an agent or taller
const Color kMover{0.17f, 0.45f, 0.85f, 1.0f};
const Color kAgent{0.15f, 0.62f, 0.35f, 1.0f};
const Color kAttack{0.90f, 0.20f, 0.15f, 1.0f};

}  // namespace

void TopView3D::onFrame() {
    Object* target = pointerMoves.get();
    Input& in = engine().input();
    if (!target || !in.pointerHeld()) return;
    Camera* cam = Camera::main(engine());
    if (!cam) return;
    glm::vec3 p = cam->screenToWorld(in.pointerPosition());
    glm::vec3 pos = target->position();
    // The plane's y is the world's z: a pointer at (3, 7) moves the target to x = 3, z = 7 and
    // keeps its height.
    target->setPosition({p.x, pos.y, p.y});
}

void TopView3D::draw(Painter& painter, const Camera& camera) {
    World3D* world = engine().findService<World3D>();
    if (!world) return;
    auto screen = [&](glm::vec3 w) { return camera.worldToScreen(planePoint(w)); };
    const float ppu = camera.pixelsPerUnit();

    // Colliders, lowest first so that taller ones cover what they stand on.
    std::vector<Collider3D*> colliders;
    // Movers are colliders too, but they are left out here because they are drawn as bodies
    // further down.
    for (Collider3D* c : world->colliders())
        if (!dynamic_cast<CapsuleMover*>(c) && c->isActiveAndEnabled()) colliders.push_back(c);
    // Stable, so colliders with equal tops keep the world's order and do not swap from frame to
    // frame.
    std::stable_sort(colliders.begin(), colliders.end(), [](Collider3D* a, Collider3D* b) {
        return a->bounds().max.y < b->bounds().max.y;
    });
    std::vector<glm::vec3> tris;
    std::vector<glm::vec2> flat;
    for (Collider3D* c : colliders) {
        tris.clear();
        c->worldTriangles(tris);
        flat.clear();
        for (const auto& t : tris)
            flat.push_back(screen(t));
        Bounds3D b = c->bounds();
        // Shaded by how high its top stands: floor level light, an agent's height dark.
        Color col = mix(kLow, kHigh, 0.15f + b.max.y / 2.0f);
        // A top at 1 gives a factor of 0.65, and from 1.7 up the colour is fully dark. At 0 the
        // formula would still give 0.15, so floors are set to the plain light colour.
        if (b.max.y <= 0.0f) col = kLow;
        if (c->isTrigger) col = col.withAlpha(0.35f);
        painter.fillTriangles(flat, col);
    }

    // Paths of agents.
    if (showPaths)
        for (NavAgent* a : world->agents()) {
            if (!a->hasPath() || a->corners().empty()) continue;
            // corners() holds only what is still to walk, so the line has to start at the agent
            // itself.
            std::vector<glm::vec2> pts{screen(a->object().position())};
            for (const auto& c : a->corners())
                pts.push_back(screen(c));
            StrokeStyle st;
            st.widthStart = st.widthEnd = 2.0f;
            st.colorStart = st.colorEnd = kAgent.withAlpha(0.6f);
            painter.drawPolyline(pts, st);
        }

    // Markers (waypoints, targets).
    std::vector<Disc> discs;
    for (MapMarker* m : engine().findAllOfType<MapMarker>())
        discs.push_back({screen(m->object().position()), m->radius * ppu, m->color});
    painter.fillDiscs(discs);

    // Movers and agents with their headings; red while an attack was just fired.
    auto body = [&](Object& o, float radius, Color col) {
        // col is a copy, so the attack colour affects this body alone. A negative trigger time
        // counts as not fired, and the colour lasts 0.3 seconds of engine time.
        if (auto* anim = o.get<AnimParams>()) {
            float t = anim->lastTriggerTime("attack");
            if (t >= 0.0f && engine().time().time() - t < 0.3f) col = kAttack;
        }
        glm::vec2 c = screen(o.position());
        Disc d{c, radius * ppu, col};
        painter.fillDiscs(std::span<const Disc>(&d, 1));
        glm::vec3 f = o.forward();
        f.y = 0.0f;
        // A body facing straight up or down has no heading on the plane, and normalising its zero
        // vector would give NaN.
        if (glm::length(f) > 1e-4f) {
            // Measured from the centre, so the line sticks out 0.6 of a radius beyond the disc.
            glm::vec2 pts[2] = {c, screen(o.position() + glm::normalize(f) * radius * 1.6f)};
            StrokeStyle st;
            st.widthStart = st.widthEnd = 3.0f;
            st.colorStart = st.colorEnd = Color::black();
            painter.drawPolyline(pts, st);
        }
        if (showLabels) {
            TextStyle ts;
            ts.sizePx = 14.0f;
            ts.color = Color::black();
            ts.wrap = false;
            // The text box begins at the disc's right edge, in pixels, so the label moves outward
            // as the view zooms in.
            painter.drawText(ts, o.name(), {c.x + radius * ppu, c.y, 200.0f, 16.0f});
        }
    };
    for (CapsuleMover* m : world->movers())
        if (m->isActiveAndEnabled()) body(m->object(), m->radius, kMover);
    // Drawn after the movers, so where the two overlap the agent's disc lies on top.
    for (NavAgent* a : world->agents())
        if (a->isActiveAndEnabled()) body(a->object(), a->radius, kAgent);

    if (showDebugLines)
        for (const DebugLine3D& l : world->debugLines()) {
            glm::vec2 pts[2] = {screen(l.from), screen(l.to)};
            StrokeStyle st;
            st.widthStart = st.widthEnd = 1.5f;
            st.colorStart = st.colorEnd = l.color;
            painter.drawPolyline(pts, st);
        }
}

}  // namespace eng
