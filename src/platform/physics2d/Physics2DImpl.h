#pragma once
// Private to the 2D physics module: the service's state and the records that tie components to
// Box2D bodies and fixtures. Nothing outside src/platform/physics2d includes this header.
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics2d/Box2DMath.h"
#include "platform/physics2d/ColliderShapes.h"
#include "platform/physics2d/Physics2D.h"

// Box2D is built with its asserts on: every call into it is guarded so that no input of ours can
// reach an assert (no zero-length ray, no degenerate polygon, no change while the world steps).

namespace eng {

namespace detail {

struct ColliderRec;

struct BodyRec {
    Body2D* comp = nullptr;
    Object* obj = nullptr;
    b2Body* body = nullptr;
    std::uint64_t key = 0;
    glm::vec2 scale{1.0f};
    std::vector<ColliderRec*> colliders;
    std::size_t index = 0;
    bool massDirty = false;
};

struct ColliderRec {
    Collider2D* comp = nullptr;
    Object* obj = nullptr;
    bool active = false;
    bool pending = false;
    bool multi = false;  // more than one fixture: contacts are counted per collider pair
    bool warned = false;
    BodyRec* owner = nullptr;
    b2Body* implicitHost = nullptr;  // static body of a collider under no body
    std::vector<b2Fixture*> fixtures;
    std::uint64_t key = 0;
    int layer = -1;
    const PhysicsMaterial2D* material = nullptr;
    unsigned materialRevision = 0;
    float affine[6] = {0, 0, 0, 0, 0, 0};
    std::size_t index = 0;

    b2Body* host() const { return owner ? owner->body : implicitHost; }
    bool contains(b2Vec2 p) const {
        for (b2Fixture* f : fixtures)
            if (f->TestPoint(p)) return true;
        return false;
    }
};

}  // namespace detail

namespace physics2d {

inline b2BodyType toB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Dynamic:
            return b2_dynamicBody;
        case BodyType2D::Kinematic:
            return b2_kinematicBody;
        case BodyType2D::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}
inline detail::ColliderRec* recOf(b2Fixture* f) {
    return f ? reinterpret_cast<detail::ColliderRec*>(f->GetUserData().pointer) : nullptr;
}

/// A contact that began during a step, delivered once the step is over.
struct ContactEvent {
    Ref<Collider2D> a, b;
    bool trigger = false;
    glm::vec2 normal{0.0f};  // from a towards b
    glm::vec2 points[2];
    int pointCount = 0;
    glm::vec2 velA{0.0f}, velB{0.0f};
};

}  // namespace physics2d

struct Physics2D::Impl : public b2ContactListener, public b2ContactFilter {
    using BodyRec = detail::BodyRec;
    using ColliderRec = detail::ColliderRec;

    Physics2D& self;
    Engine& engine;
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::uint32_t masks[32];
    int velocityIterations = 8;
    int positionIterations = 3;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<ColliderRec*> pendingList;
    std::vector<physics2d::ContactEvent> events, delivering;
    std::unordered_set<b2Contact*> toiMuted;
    float stepDt = 1.0f / 60.0f;
    std::unordered_map<std::uint64_t, int> pairTouches;
    std::map<std::string, std::shared_ptr<PhysicsMaterial2D>, std::less<>> materials;
    bool refilterAll = false;
    float syncMs = 0.0f, writeBackMs = 0.0f, deliverMs = 0.0f;
    int contactEvents = 0;
    int sweptBodies = 0;
    // Each continuous body's reach in the coming step and the largest motion of another body
    // that can meet it there (updateSweeps; kept to avoid allocating each step).
    struct SweepReach {
        b2Body* body;
        b2AABB box;
        float fastest;
    };
    std::vector<SweepReach> sweepReach;
    int touching = 0;  // contacts touching now, kept by the listener instead of walking them all
    long long massComputations = 0;

    Impl(Physics2D& s, Engine& e);
    ~Impl() override;

    // Settings and layer filter (Physics2D.cpp).
    void settingsError(const std::string& place, const std::string& what);
    void readSettings();
    void setCollide(int a, int b, bool c);
    static int layerOf(const Object& o);
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;

    // Contact events (ContactEvents2D.cpp): recorded inside the step, delivered after it.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void deliver();
    static Body2D* bodyOf(const Collider2D& c);
    void deliverSide(const physics2d::ContactEvent& ev, const Ref<Collider2D>& ownRef,
                     const Ref<Collider2D>& otherRef, glm::vec2 normal, glm::vec2 relVel);

    // Which continuous bodies are swept this step (ContinuousSweep.cpp).
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override;
    void PreSolve(b2Contact* contact, const b2Manifold*) override;
    void updateSweeps(float dt);

    // Bodies and colliders kept in step with their objects (Physics2D.cpp).
    void markPending(ColliderRec& c);
    void markSubtree(Object& o);
    void applyMass(BodyRec& b);
    void createBody(Body2D& comp);
    void removeBody(BodyRec& b);
    void syncBody(BodyRec& b);
    void destroyFixtures(ColliderRec& c);
    void detach(ColliderRec& c);
    void removeCollider(ColliderRec& c);
    void rebuild(ColliderRec& c, const physics2d::Affine2& a);
    void syncCollider(ColliderRec& c, bool force);
    void flushPending();
    void syncAll();
    void writeBack();
};

}  // namespace eng
