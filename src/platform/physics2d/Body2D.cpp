/*
 * Backs a body component with a Box2D body reached through the record rec_. Setters keep the value
 * in the component and also apply it to the Box2D body when there is one. While the body is
 * disabled, velocity, force and torque are held in the component; onEnable hands them to Box2D and
 * onDisable copies the velocities back. Changes that affect mass go through applyMass, and mass
 * readings flush pending work first.
 */
#include "platform/physics2d/Body2D.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/ValueChecks.h"
#include "platform/physics2d/Physics2DLimits.h"

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

using namespace physics2d;

namespace {

// Gives the Box2D body only while it is enabled. Callers use null as the sign to work on the
// component's stored values instead.
b2Body* liveBody(detail::BodyRec* r) {
    return r && r->body && r->body->IsEnabled() ? r->body : nullptr;
}
}  // namespace

Body2D::Body2D(const Body2DDef& def)
    : type_(def.type),
      autoMass_(!def.mass),
      continuous_(def.continuous),
      freezeRotation_(def.freezeRotation) {
    // There is no record yet, so this only checks and stores the mass; autoMass_ was already
    // cleared in the initialiser list.
    if (def.mass) setMass(*def.mass);
}

Body2D::~Body2D() = default;

void Body2D::onEnable() {
    auto& impl = *Physics2D::install(engine()).impl_;
    if (!rec_) {
        impl.createBody(*this);
    } else if (rec_->body) {
        rec_->body->SetEnabled(true);
        // The object may have moved while the body was disabled, so the old key must not let the
        // sync skip it.
        rec_->key = 0;  // re-read the placement at the next sync
        impl.syncBody(*rec_);
        // The stored velocities may have been changed by setters or impulses since onDisable, so
        // they replace whatever the Box2D body still holds.
        rec_->body->SetLinearVelocity(toB2(velocity_));
        rec_->body->SetAngularVelocity(glm::radians(angularVelocity_));
    }
    // Forces added while disabled were summed, so (1, 0) and (2, 0) arrive here as one (3, 0).
    // Clearing them afterwards keeps the next enable from applying them again.
    if (pendingForce_ != glm::vec2(0.0f) || pendingTorque_ != 0.0f) {
        rec_->body->ApplyForceToCenter(toB2(pendingForce_), true);
        rec_->body->ApplyTorque(pendingTorque_, true);
        pendingForce_ = glm::vec2(0.0f);
        pendingTorque_ = 0.0f;
    }
    impl.markSubtree(object());
}

void Body2D::onDisable() {
    if (!rec_ || !rec_->body) return;
    // Velocities are saved before disabling, since from then on the getters read these fields. The
    // record and its Box2D body stay for the next onEnable.
    velocity_ = toGlm(rec_->body->GetLinearVelocity());
    angularVelocity_ = glm::degrees(rec_->body->GetAngularVelocity());
    rec_->body->SetEnabled(false);
}

void Body2D::onDestroy() {
    if (!rec_) return;
    if (auto* p = engine().findService<Physics2D>()) p->impl_->removeBody(*rec_);
}

void Body2D::setBodyType(BodyType2D t) {
    type_ = t;
    if (!rec_ || !rec_->body) return;
    if (rec_->body->GetType() != toB2(t)) {
        rec_->body->SetType(toB2(t));
        rec_->body->SetBullet(continuous_);
    }
    // Box2D recomputes the mass from the fixtures when the type changes, so the component's own
    // mass rule has to be applied again.
    Physics2D::install(engine()).impl_->applyMass(*rec_);
    rec_->body->SetAwake(true);
}

float Body2D::mass() const {
    if (rec_ && rec_->body && type_ == BodyType2D::Dynamic) {
        // Colliders still waiting to be built would be left out of the sum, so they are flushed
        // before the mass is read.
        Physics2D::install(engine()).impl_->flushPending();
        return rec_->body->GetMass();
    }
    return mass_;
}

void Body2D::setMass(float m) {
    ENG_ASSERT_OR_RETURN(
        checks::aboveUpTo(m, 0.0f, kMaxMass),
        fmt::format("Body2D mass {} is not above 0 and at most {:g}", m, kMaxMass));
    mass_ = m;
    // With automatic mass the value is only stored; it comes into use once setAutoMass(false) is
    // called.
    if (rec_ && !autoMass_) Physics2D::install(engine()).impl_->applyMass(*rec_);
}

void Body2D::setAutoMass(bool a) {
    autoMass_ = a;
    if (rec_) Physics2D::install(engine()).impl_->applyMass(*rec_);
}

void Body2D::setGravityScale(float g) {
    ENG_ASSERT_OR_RETURN(checks::inRange(g, -kMaxGravityScale, kMaxGravityScale),
                         fmt::format("Body2D gravity scale {} is out of range", g));
    gravityScale_ = g;
    if (rec_ && rec_->body) {
        rec_->body->SetGravityScale(g);
        rec_->body->SetAwake(true);
    }
}

void Body2D::setContinuous(bool c) {
    continuous_ = c;
    if (rec_ && rec_->body) rec_->body->SetBullet(c);
}

void Body2D::setFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (rec_ && rec_->body) {
        rec_->body->SetFixedRotation(f);  // Box2D resets the mass it does not know
        Physics2D::install(engine()).impl_->applyMass(*rec_);
    }
}

void Body2D::setLinearDamping(float d) {
    ENG_ASSERT_OR_RETURN(
        checks::inRange(d, 0.0f, kMaxDamping),
        fmt::format("Body2D linear damping {} is not from 0 to {:g}", d, kMaxDamping));
    linearDamping_ = d;
    if (rec_ && rec_->body) rec_->body->SetLinearDamping(d);
}

void Body2D::setAngularDamping(float d) {
    ENG_ASSERT_OR_RETURN(
        checks::inRange(d, 0.0f, kMaxDamping),
        fmt::format("Body2D angular damping {} is not from 0 to {:g}", d, kMaxDamping));
    angularDamping_ = d;
    if (rec_ && rec_->body) rec_->body->SetAngularDamping(d);
}

glm::vec2 Body2D::velocity() const {
    if (b2Body* b = liveBody(rec_)) return toGlm(b->GetLinearVelocity());
    return velocity_;
}

void Body2D::setVelocity(glm::vec2 v) {
    ENG_ASSERT_OR_RETURN(checks::coordinatesWithin(v, kMaxSpeed),
                         fmt::format("Body2D velocity ({}, {}) is out of range", v.x, v.y));
    velocity_ = v;
    if (rec_ && rec_->body) {
        rec_->body->SetLinearVelocity(toB2(v));
        // A zero velocity doesn't wake a sleeping body, so stopping one that already rests costs
        // no simulation.
        if (v != glm::vec2(0.0f)) rec_->body->SetAwake(true);
    }
}

float Body2D::angularVelocity() const {
    if (b2Body* b = liveBody(rec_)) return glm::degrees(b->GetAngularVelocity());
    return angularVelocity_;
}

void Body2D::setAngularVelocity(float d) {
    ENG_ASSERT_OR_RETURN(checks::inRange(d, -kMaxAngularSpeed, kMaxAngularSpeed),
                         fmt::format("Body2D angular velocity {} is out of range", d));
    angularVelocity_ = d;
    // The component works in degrees and Box2D in radians: 180 degrees per second is passed on as
    // about 3.14.
    if (rec_ && rec_->body) rec_->body->SetAngularVelocity(glm::radians(d));
}

void Body2D::addForce(glm::vec2 f) {
    ENG_ASSERT_OR_RETURN(finite(f), "Body2D force is not a finite number");
    if (b2Body* b = liveBody(rec_))
        b->ApplyForceToCenter(toB2(f), true);
    else
        pendingForce_ += f;
}

void Body2D::addImpulse(glm::vec2 i) {
    ENG_ASSERT_OR_RETURN(finite(i), "Body2D impulse is not a finite number");
    if (b2Body* b = liveBody(rec_)) {
        // Box2D divides the impulse by the body's current mass, so a stale mass must be brought up
        // to date first.
        if (rec_->massDirty) Physics2D::install(engine()).impl_->applyMass(*rec_);
        b->ApplyLinearImpulseToCenter(toB2(i), true);
    } else if (type_ == BodyType2D::Dynamic)
        velocity_ += i / mass_;
}

void Body2D::addTorque(float t) {
    ENG_ASSERT_OR_RETURN(std::isfinite(t), "Body2D torque is not a finite number");
    if (b2Body* b = liveBody(rec_))
        b->ApplyTorque(t, true);
    else
        pendingTorque_ += t;
}

glm::vec2 Body2D::position() const {
    // A disabled body still answers with its Box2D position, as this tests for the body and not
    // for liveBody.
    if (rec_ && rec_->body) return toGlm(rec_->body->GetPosition());
    glm::vec3 p = object().position();
    return {p.x, p.y};
}

glm::vec2 Body2D::worldCenterOfMass() const {
    if (rec_ && rec_->body) {
        Physics2D::install(engine()).impl_->flushPending();
        return toGlm(rec_->body->GetWorldCenter());
    }
    return position();
}

bool Body2D::isAwake() const {
    b2Body* b = liveBody(rec_);
    return b && b->IsAwake();
}

void Body2D::wakeUp() {
    if (b2Body* b = liveBody(rec_)) b->SetAwake(true);
}

bool Body2D::simulated() const {
    return liveBody(rec_) != nullptr;
}

}  // namespace eng
