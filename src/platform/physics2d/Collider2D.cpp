/*
 * Keeps collider settings in the component and tells the physics side when a shape must be
 * rebuilt. The first onEnable creates a record owned by the physics implementation, and rec_ only
 * points to it. Shape setters check their input, store it and call shapeChanged, which marks the
 * record pending instead of rebuilding at once, so several changes in a row can share one rebuild.
 */
#include "platform/physics2d/Collider2D.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/ValueChecks.h"
#include "platform/physics2d/Physics2DLimits.h"

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

using namespace physics2d;

Collider2D::~Collider2D() = default;

void Collider2D::onEnable() {
    auto& impl = *Physics2D::install(engine()).impl_;
    if (!rec_) {
        auto rec = std::make_unique<detail::ColliderRec>();
        rec->comp = this;
        rec->obj = &object();
        // The index is the record's place in the list, so it must be read before the push: with
        // three colliders present, the new one gets 3.
        rec->index = impl.colliders.size();
        rec_ = rec.get();
        impl.colliders.push_back(std::move(rec));
    }
    rec_->active = true;
    impl.markPending(*rec_);
}

void Collider2D::onDisable() {
    if (!rec_) return;
    // Only the shape is detached here; the record stays, and the next onEnable reuses it and marks
    // it pending again.
    if (auto* p = engine().findService<Physics2D>()) p->impl_->detach(*rec_);
    rec_->active = false;
}

void Collider2D::onDestroy() {
    if (!rec_) return;
    if (auto* p = engine().findService<Physics2D>()) p->impl_->removeCollider(*rec_);
}

void Collider2D::shapeChanged() {
    // A disabled collider isn't marked. Its new values are kept in the component and picked up
    // when onEnable marks it.
    if (rec_ && rec_->active)
        if (auto* p = engine().findService<Physics2D>()) p->impl_->markPending(*rec_);
}

void Collider2D::setTrigger(bool t) {
    // Setting the same value again returns early and so avoids a needless rebuild.
    if (trigger_ == t) return;
    trigger_ = t;
    shapeChanged();
}

void Collider2D::setOffset(glm::vec2 o) {
    ENG_ASSERT_OR_RETURN(checks::coordinatesWithin(o, kMaxLocalExtent),
                         fmt::format("{} offset ({}, {}) is out of range", typeName(), o.x, o.y));
    offset_ = o;
    shapeChanged();
}

void Collider2D::setDensity(float d) {
    ENG_ASSERT_OR_RETURN(
        checks::inRange(d, 0.0f, kMaxDensity),
        fmt::format("{} density {} is not from 0 to {:g}", typeName(), d, kMaxDensity));
    density_ = d;
    shapeChanged();
}

void Collider2D::setMaterial(std::shared_ptr<PhysicsMaterial2D> m) {
    // Friction and bounciness are looked up through the pointer on each call, so the getters
    // follow the new material at once.
    material_ = std::move(m);
}

float Collider2D::friction() const {
    return material_ ? material_->friction() : PhysicsMaterial2D::kDefaultFriction;
}

float Collider2D::bounciness() const {
    return material_ ? material_->bounciness() : 0.0f;
}

Body2D* Collider2D::attachedBody() const {
    // The search starts at the collider's own object and climbs, so the nearest body wins. A body
    // that was never enabled has no record and is passed over, while a disabled one that has its
    // record still counts.
    for (const Object* p = &object(); p; p = p->parent())
        for (auto& c : p->components())
            if (auto* b = dynamic_cast<Body2D*>(c.get()); b && b->rec_ && !b->destroyed()) return b;
    return nullptr;
}

bool Collider2D::overlapsPoint(glm::vec2 worldPoint) const {
    if (!rec_ || !rec_->active || !finite(worldPoint)) return false;
    // Pending shape changes and moved objects have to be taken in before the test, or it would run
    // against the old placement.
    if (auto* p = engine().findService<Physics2D>()) p->sync();
    return rec_ && rec_->contains(toB2(worldPoint));
}

void BoxShape2D::setSize(glm::vec2 s) {
    ENG_ASSERT_OR_RETURN(checks::coordinatesWithin(s, kMaxLocalExtent),
                         fmt::format("BoxShape2D size ({}, {}) is out of range", s.x, s.y));
    size_ = s;
    shapeChanged();
}

void CircleShape2D::setRadius(float r) {
    // Negative radii within the limit are accepted and stored with their sign.
    ENG_ASSERT_OR_RETURN(checks::inRange(r, -kMaxLocalExtent, kMaxLocalExtent),
                         fmt::format("CircleShape2D radius {} is out of range", r));
    radius_ = r;
    shapeChanged();
}

void CapsuleShape2D::setSize(glm::vec2 s) {
    ENG_ASSERT_OR_RETURN(checks::coordinatesWithin(s, kMaxLocalExtent),
                         fmt::format("CapsuleShape2D size ({}, {}) is out of range", s.x, s.y));
    size_ = s;
    shapeChanged();
}

void CapsuleShape2D::setDirection(CapsuleDirection2D d) {
    direction_ = d;
    shapeChanged();
}

void PolygonShape2D::setPoints(std::vector<glm::vec2> p) {
    // An empty result from the check means the points passed. It runs before the move, so a
    // refused list leaves the old shape in place.
    ENG_ASSERT_OR_RETURN(checks::pointsWithin(kMaxLocalExtent, kMaxShapePoints)(p).empty(),
                         "PolygonShape2D points out of range");
    points_ = std::move(p);
    shapeChanged();
}

void EdgeShape2D::setPoints(std::vector<glm::vec2> p) {
    ENG_ASSERT_OR_RETURN(checks::pointsWithin(kMaxLocalExtent, kMaxShapePoints)(p).empty(),
                         "EdgeShape2D points out of range");
    points_ = std::move(p);
    shapeChanged();
}

void EdgeShape2D::setLoop(bool l) {
    loop_ = l;
    shapeChanged();
}

}  // namespace eng
