#include "platform/physics2d/ContinuousSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

namespace physics2d {

namespace {

b2AABB grown(b2AABB box, float by) {
    box.lowerBound -= b2Vec2(by, by);
    box.upperBound += b2Vec2(by, by);
    return box;
}

}  // namespace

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

bool needsSweep(b2World& world, const b2Body& own, float fastest, float dt) {
    // Where each fixture of the body can be met by something no faster than `fastest`.
    struct Reach {
        const b2Fixture* fixture;
        b2AABB box;
    };
    thread_local std::vector<Reach> reach;
    reach.clear();
    b2AABB all{};
    float turn = 0.0f, thinnest = 1.0e9f;
    const float travel = own.GetLinearVelocity().Length() * dt;
    for (const b2Fixture* f = own.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        const float thin = thinness(*f->GetShape());
        const float motion = motionBound(*f, dt);
        // Nothing anywhere moves fast enough relative to this fixture.
        if (motion + fastest <= kSweepShare * thin) continue;
        const b2AABB box = grown(f->GetAABB(0), motion + fastest + b2_aabbExtension);
        if (reach.empty())
            all = box;
        else
            all.Combine(box);
        reach.push_back({f, box});
        turn = std::max(turn, motion - travel);
        thinnest = std::min(thinnest, thin);
    }
    if (reach.empty()) return false;
    // One search around the whole body: a stroke is a fixture per point, and searching around
    // each of them met the same drops again and again.
    struct Cb : b2QueryCallback {
        const b2Body* own;
        float dt, turn, thinnest;
        bool found = false;
        bool ReportFixture(b2Fixture* f) override {
            const b2Body* other = f->GetBody();
            if (other == own || f->IsSensor() || other->GetType() != b2_dynamicBody ||
                other->IsBullet())
                return true;
            // The most any of the body's fixtures could move relative to this one: most
            // drops near a stroke are slow, and are let go here without a look at each point.
            const float mf = motionBound(*f, dt);
            const float otherTravel = other->GetLinearVelocity().Length() * dt;
            const float most =
                (other->GetLinearVelocity() - own->GetLinearVelocity()).Length() * dt + turn + mf -
                otherTravel;
            if (most <= kSweepShare * (thinnest + thinness(*f->GetShape()))) return true;
            const b2AABB& at = f->GetAABB(0);
            for (const Reach& r : reach)
                if (b2TestOverlap(r.box, at) && canPassThrough(*r.fixture, *f, dt)) {
                    found = true;
                    return false;
                }
            return true;
        }
    } cb;
    cb.own = &own;
    cb.dt = dt;
    cb.turn = turn;
    cb.thinnest = thinnest;
    world.QueryAABB(&cb, all);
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
            const b2AABB box = grown(f->GetAABB(0), motionBound(*f, dt) + b2_aabbExtension);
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
            const b2AABB box = grown(f->GetAABB(0), m);
            for (SweepReach& r : sweepReach)
                if (m > r.fastest && b2TestOverlap(box, r.box)) r.fastest = m;
        }
    }
    for (const SweepReach& r : sweepReach) {
        const bool sweep = needsSweep(world, *r.body, r.fastest, dt);
        if (r.body->IsBullet() != sweep) r.body->SetBullet(sweep);
        sweptBodies += sweep ? 1 : 0;
    }
}

}  // namespace eng
