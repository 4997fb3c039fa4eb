#include "platform/physics2d/ContinuousSweep.h"

#include <algorithm>
#include <cmath>

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

namespace physics2d {

float thinness(const b2Shape& s) {
    if (s.GetType() != b2Shape::e_polygon) return s.m_radius;
    const auto& p = static_cast<const b2PolygonShape&>(s);
    float t = 1.0e9f;
    for (int32 i = 0; i < p.m_count; ++i)
        t = std::min(t, b2Dot(p.m_normals[i], p.m_vertices[i] - p.m_centroid));
    return std::max(t, 0.0f) + p.m_radius;
}

float motionBound(const b2Fixture& f, float dt) {
    const b2Body& b = *f.GetBody();
    float reach = 0.0f;
    if (b.GetAngularVelocity() != 0.0f) {
        const b2AABB& box = f.GetAABB(0);
        const b2Vec2 c = b.GetWorldCenter();
        const b2Vec2 far(
            std::max(std::abs(box.lowerBound.x - c.x), std::abs(box.upperBound.x - c.x)),
            std::max(std::abs(box.lowerBound.y - c.y), std::abs(box.upperBound.y - c.y)));
        reach = std::abs(b.GetAngularVelocity()) * far.Length();
    }
    return (b.GetLinearVelocity().Length() + reach) * dt;
}

float relativeMotion(const b2Fixture& a, const b2Fixture& b, float dt) {
    const b2Body& ba = *a.GetBody();
    const b2Body& bb = *b.GetBody();
    const float linear = (bb.GetLinearVelocity() - ba.GetLinearVelocity()).Length() * dt;
    const float turn = motionBound(a, dt) - ba.GetLinearVelocity().Length() * dt +
                       motionBound(b, dt) - bb.GetLinearVelocity().Length() * dt;
    return linear + turn;
}

bool canPassThrough(const b2Fixture& a, const b2Fixture& b, float dt) {
    return relativeMotion(a, b, dt) >
           kSweepShare * (thinness(*a.GetShape()) + thinness(*b.GetShape()));
}

bool needsSweep(b2World& world, const b2Fixture& own, float fastest, float dt) {
    if (own.IsSensor()) return false;
    const float ownThin = thinness(*own.GetShape());
    const float ownMotion = motionBound(own, dt);
    // Nothing anywhere moves fast enough relative to this fixture.
    if (ownMotion + fastest <= kSweepShare * ownThin) return false;
    struct Cb : b2QueryCallback {
        const b2Fixture* own;
        float dt;
        bool found = false;
        bool ReportFixture(b2Fixture* f) override {
            const b2Body* other = f->GetBody();
            if (other == own->GetBody() || f->IsSensor() || other->GetType() != b2_dynamicBody ||
                other->IsBullet())
                return true;
            if (canPassThrough(*own, *f, dt)) found = true;
            return !found;
        }
    } cb;
    cb.own = &own;
    cb.dt = dt;
    b2AABB box = own.GetAABB(0);
    const float grow = ownMotion + fastest + b2_aabbExtension;
    box.lowerBound -= b2Vec2(grow, grow);
    box.upperBound += b2Vec2(grow, grow);
    world.QueryAABB(&cb, box);
    return cb.found;
}

}  // namespace physics2d

using namespace physics2d;

// A touching pair the solver has just left moving slowly relative to each other cannot pass
// through one another in the rest of the step, so the time-of-impact pass may skip it. Without
// this, a pile resting on a continuous body (or on static ground) sets off a sub-step per
// pressed-in contact every step. Muted pairs are re-enabled as soon as the step returns.
void Physics2D::Impl::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    const b2Body* ba = fa->GetBody();
    const b2Body* bb = fb->GetBody();
    const bool sweptA = ba->IsBullet() || ba->GetType() != b2_dynamicBody;
    const bool sweptB = bb->IsBullet() || bb->GetType() != b2_dynamicBody;
    if ((!sweptA && !sweptB) || !contact->IsEnabled()) return;
    if (canPassThrough(*fa, *fb, stepDt)) return;
    contact->SetEnabled(false);
    toiMuted.insert(contact);
}

// A time-of-impact solve refreshes the contacts of the bodies it moves, which would switch
// muted pairs back on and pull the resting drops into the sub-step; they stay out.
void Physics2D::Impl::PreSolve(b2Contact* contact, const b2Manifold*) {
    if (!toiMuted.empty() && toiMuted.count(contact)) contact->SetEnabled(false);
}

// A resting stroke in a pile of particles would otherwise take a time-of-impact solve per
// particle near it, several times a step. Static geometry is always swept.
void Physics2D::Impl::updateSweeps(float dt) {
    sweptBodies = 0;
    // Where each continuous body can be within the step.
    sweepReach.clear();
    for (auto& bp : bodies) {
        b2Body* body = bp->body;
        if (!bp->comp->continuous() || !body || !body->IsEnabled() ||
            body->GetType() != b2_dynamicBody)
            continue;
        SweepReach r{body, {}, 0.0f};
        bool any = false;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB box = f->GetAABB(0);
            const float m = motionBound(*f, dt) + b2_aabbExtension;
            box.lowerBound -= b2Vec2(m, m);
            box.upperBound += b2Vec2(m, m);
            if (any)
                r.box.Combine(box);
            else
                r.box = box;
            any = true;
        }
        if (any)
            sweepReach.push_back(r);
        else if (body->IsBullet())
            body->SetBullet(false);
    }
    if (sweepReach.empty()) return;
    // The largest motion of any other body that can meet each of them within the step, so that
    // a stroke far from the falling water is not searched around because of that water.
    for (auto& bp : bodies) {
        b2Body* body = bp->body;
        if (bp->comp->continuous() || !body || !body->IsEnabled() ||
            body->GetType() != b2_dynamicBody || !body->IsAwake())
            continue;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            const float m = motionBound(*f, dt);
            if (m <= 0.0f) continue;
            b2AABB box = f->GetAABB(0);
            box.lowerBound -= b2Vec2(m, m);
            box.upperBound += b2Vec2(m, m);
            for (SweepReach& r : sweepReach)
                if (m > r.fastest && b2TestOverlap(box, r.box)) r.fastest = m;
        }
    }
    for (const SweepReach& r : sweepReach) {
        bool sweep = false;
        for (const b2Fixture* f = r.body->GetFixtureList(); f && !sweep; f = f->GetNext())
            sweep = needsSweep(world, *f, r.fastest, dt);
        if (r.body->IsBullet() != sweep) r.body->SetBullet(sweep);
        sweptBodies += sweep ? 1 : 0;
    }
}

}  // namespace eng
