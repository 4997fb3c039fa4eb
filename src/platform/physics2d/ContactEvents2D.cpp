// Contacts that begin during a step are recorded by Box2D's listener (no component code may run
// inside the step) and delivered to the components of both sides once the step is over.
#include <algorithm>

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

using namespace physics2d;

namespace {

// Ordering the addresses first gives the same key whichever collider Box2D reports as A.
std::uint64_t pairKey(const detail::ColliderRec* a, const detail::ColliderRec* b) {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    if (x > y) std::swap(x, y);
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
}

}  // namespace

// Records at most one event per touching collider pair. The touching count is raised before any
// early return, and EndContact lowers it the same way, so the two stay balanced.
void Physics2D::Impl::BeginContact(b2Contact* contact) {
    ++touching;
    ColliderRec* ra = recOf(contact->GetFixtureA());
    ColliderRec* rb = recOf(contact->GetFixtureB());
    if (!ra || !rb || ra == rb) return;
    if (ra->multi || rb->multi) {
        // Counts touching fixture pairs when a collider has several shapes. If a capsule's box and
        // then its circle meet the ground, the count goes 0 to 1 and reports, then 1 to 2 and
        // stays silent.
        if (pairTouches[pairKey(ra, rb)]++ > 0) return;
    }
    ContactEvent ev;
    ev.a = Ref<Collider2D>(ra->comp);
    ev.b = Ref<Collider2D>(rb->comp);
    ev.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int n = contact->GetManifold()->pointCount;
    // Sensor contacts have no manifold points, so zero is a normal count here.
    ev.pointCount = std::clamp(n, 0, 2);
    ev.normal = toGlm(wm.normal);
    for (int i = 0; i < ev.pointCount; ++i)
        ev.points[i] = toGlm(wm.points[i]);
    // Without a contact point, the velocities are measured midway between the two centres of mass.
    b2Vec2 at = ev.pointCount > 0 ? wm.points[0]
                                  : 0.5f * (contact->GetFixtureA()->GetBody()->GetWorldCenter() +
                                            contact->GetFixtureB()->GetBody()->GetWorldCenter());
    // Taken now because solving the contact changes the velocities before the event is delivered.
    ev.velA = toGlm(contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at));
    ev.velB = toGlm(contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at));
    events.push_back(std::move(ev));
}

void Physics2D::Impl::EndContact(b2Contact* contact) {
    // Box2D ends every touching contact it destroys too (bodies, fixtures, disabled bodies).
    --touching;
    ColliderRec* ra = recOf(contact->GetFixtureA());
    ColliderRec* rb = recOf(contact->GetFixtureB());
    if (!ra || !rb || ra == rb || !(ra->multi || rb->multi)) return;
    auto it = pairTouches.find(pairKey(ra, rb));
    // Erasing at zero lets the pair's next touch report again.
    if (it != pairTouches.end() && --it->second <= 0) pairTouches.erase(it);
}

// The body the collider's fixtures were simulated on: what the contact was made with, and known
// without searching the object and its parents' components for it.
Body2D* Physics2D::Impl::bodyOf(const Collider2D& c) {
    // The record is used only if body and component still point at each other and the component is
    // not destroyed.
    if (const ColliderRec* r = c.rec_; r && r->owner && r->owner->comp &&
                                       r->owner->comp->rec_ == r->owner &&
                                       !r->owner->comp->destroyed())
        return r->owner->comp;
    return c.attachedBody();
}

void Physics2D::Impl::deliver() {
    if (events.empty()) return;
    // Swapping lets the loop run over a vector that BeginContact does not append to, and both
    // vectors keep their capacity.
    delivering.swap(events);
    for (auto& ev : delivering) {
        // Box2D's normal runs from A to B, and each side gets it pointing towards itself. If A
        // falls at (0,-5) onto a resting B, A receives normal (0,1) and relative velocity (0,5).
        deliverSide(ev, ev.a, ev.b, -ev.normal, ev.velB - ev.velA);
        deliverSide(ev, ev.b, ev.a, ev.normal, ev.velA - ev.velB);
    }
    delivering.clear();
}

void Physics2D::Impl::deliverSide(const ContactEvent& ev, const Ref<Collider2D>& ownRef,
                                  const Ref<Collider2D>& otherRef, glm::vec2 normal,
                                  glm::vec2 relVel) {
    Collider2D* own = ownRef.get();
    if (!own || !otherRef.get()) return;
    // The collider's own object is told first, then the body's object if it is a different one, so
    // no object hears the event twice.
    Ref<Object> targets[2] = {Ref<Object>(&own->object()), {}};
    if (Body2D* b = bodyOf(*own); b && &b->object() != &own->object())
        targets[1] = Ref<Object>(&b->object());
    for (auto& target : targets) {
        for (std::size_t i = 0;; ++i) {
            // Looked up again for every component, because the handler just run may have destroyed
            // either collider or the target, or changed its component list.
            Object* t = target.get();
            Collider2D* self = ownRef.get();
            Collider2D* other = otherRef.get();
            if (!t || !self || !other || i >= t->components().size()) break;
            Component& c = *t->components()[i];
            if (!c.isActiveAndEnabled()) continue;
            if (ev.trigger) {
                engine.guarded(c, "trigger enter", [&] { c.onTriggerEnter(*other); });
            } else {
                Collision2D col;
                col.collider = other;
                col.object = &other->object();
                col.body = bodyOf(*other);
                col.ownCollider = self;
                col.contactCount = ev.pointCount;
                for (int k = 0; k < ev.pointCount; ++k)
                    col.contacts[static_cast<std::size_t>(k)] = {ev.points[k], normal};
                col.relativeVelocity = relVel;
                engine.guarded(c, "collision begin", [&] { c.onCollisionBegin(col); });
            }
        }
    }
}

}  // namespace eng
