#include "platform/world3d/CapsuleMover.h"

#include <algorithm>
#include <cmath>

#include "platform/world3d/World3DImpl.h"

namespace eng {

using namespace world3d;

CapsuleMover::MoveResult CapsuleMover::move(glm::vec3 displacement) {
    return World3D::install(engine()).moveCapsule(*this, displacement);
}

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : ClosestConvexResultCallback(a, b), self_(self), dir_((b - a).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_) return false;
        return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Surfaces we are leaving or gliding along do not stop the sweep.
        if (n.dot(dir_) >= -1e-3f) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* self_;
    btVector3 dir_;
};

struct Sweep {
    bool hit = false;
    float distance = 0.0f;  // how far the capsule may go, skin kept
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
};

}  // namespace

CapsuleMover::MoveResult World3D::moveCapsule(CapsuleMover& m, glm::vec3 d) {
    CapsuleMover::MoveResult result;
    sync();
    Impl::Entry* e = impl_->find(m);
    Object& obj = m.object();
    glm::vec3 startPos = obj.position();
    if (!e || !e->shape) {
        obj.setPosition(startPos + d);
        m.lastMove_ = d;
        return result;
    }
    auto* shape = static_cast<btConvexShape*>(e->shape.get());
    const float skin = std::max(0.0f, m.skinWidth);
    const btQuaternion upright(0, 0, 0, 1);

    auto sweep = [&](glm::vec3 a, glm::vec3 delta) {
        Sweep s;
        float len = glm::length(delta);
        s.distance = len;
        if (len < 1e-7f) return s;
        btVector3 from = bt(a), to = bt(a + delta);
        SweepCallback cb(from, to, &e->object);
        impl_->world.convexSweepTest(shape, btTransform(upright, from), btTransform(upright, to),
                                     cb, 0.0f);
        if (!cb.hasHit()) return s;
        s.hit = true;
        s.normal = glm::normalize(gl(cb.m_hitNormalWorld));
        s.point = gl(cb.m_hitPointWorld);
        s.distance = std::max(0.0f, cb.m_closestHitFraction * len - skin);
        return s;
    };

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const float walkable = std::cos(glm::radians(m.slopeLimit));
    const glm::vec3 startCentre = obj.transformPoint(m.center);
    float capRadius, capHeight;
    capsuleDims(m, e->key.scale, capRadius, capHeight);
    const float startBottom = startCentre.y - capHeight * 0.5f;
    const glm::vec3 horiz(d.x, 0.0f, d.z);
    const bool walking = glm::length(horiz) > 1e-7f;

    // Up, across with sliding, down. Returns false when it ends on ground too steep to stand
    // on after stepping up (the capsule's round bottom would otherwise climb edges).
    auto attempt = [&](float stepOffset, glm::vec3& cur, CapsuleMover::MoveResult& res) {
        cur = startCentre;
        res = {};
        // 1. Up: a rise asked for, plus the step offset when walking so ledges are climbed.
        float rise = std::max(0.0f, d.y) + (walking ? stepOffset : 0.0f);
        float risen = 0.0f;
        if (rise > 0.0f) {
            Sweep s = sweep(cur, up * rise);
            risen = s.distance;
            if (s.hit && d.y > 0.0f && s.distance < d.y) res.above = true;
            cur += up * risen;
        }
        // 2. Across: slide along what is hit, a few times at most.
        glm::vec3 remaining = horiz;
        for (int i = 0; i < 4 && glm::length(remaining) > 1e-7f; ++i) {
            glm::vec3 dir = remaining / glm::length(remaining);
            Sweep s = sweep(cur, remaining);
            cur += dir * s.distance;
            if (!s.hit) break;
            res.sides = true;
            glm::vec3 leftover = remaining - dir * s.distance;
            // Walls are slid along horizontally; walkable slopes are followed.
            glm::vec3 n = s.normal;
            if (n.y < walkable) {
                n.y = 0.0f;
                float nl = glm::length(n);
                if (nl < 1e-6f) break;
                n /= nl;
            }
            remaining = leftover - n * glm::dot(leftover, n);
            if (glm::dot(remaining, horiz) <= 0.0f) break;  // never turn back
        }
        // 3. Down: undo the step rise and make the downward part of the move.
        float drop = d.y > 0.0f ? (walking ? std::max(0.0f, risen - d.y) : 0.0f)
                                : (walking ? risen : 0.0f) - d.y;
        if (drop > 0.0f) {
            Sweep s = sweep(cur, -up * drop);
            cur -= up * s.distance;
            // Resting on an edge no higher than a step counts as ground: the round bottom
            // rolls over it on the next move. A higher edge means the step was too tall.
            bool edge = s.hit && s.normal.y < walkable;
            bool stepEdge = edge && s.point.y - startBottom <= stepOffset + 1e-3f;
            if (s.hit && (!edge || stepEdge)) res.below = true;
            if (edge) res.sides = true;
            if (edge && !stepEdge && stepOffset > 0.0f && risen > 0.0f) return false;
        }
        return true;
    };
    glm::vec3 cur;
    if (!attempt(std::max(0.0f, m.stepOffset), cur, result)) attempt(0.0f, cur, result);

    glm::vec3 moved = cur - startCentre;
    obj.setPosition(startPos + moved);
    m.grounded_ = result.below;
    m.lastMove_ = moved;
    impl_->update(*e);
    return result;
}

}  // namespace eng
