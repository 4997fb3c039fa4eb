#pragma once
// A 2D rigid body on an object. The colliders on the object and on descendants without a body of
// their own are its shapes. The body's placement is written back to the object every physics
// step; moving the object from code moves the body.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Component.h"

namespace eng {

namespace detail {
struct BodyRec;
}

enum class BodyType2D { Dynamic, Kinematic, Static };

template <>
struct EnumNames<BodyType2D> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"dynamic", 0}, {"kinematic", 1}, {"static", 2}};
    }
};

/// Settings of a body made in code, given together: the body starts with them and its mass is
/// summed once, where a setter each would sum it again.
struct Body2DDef {
    BodyType2D type = BodyType2D::Dynamic;
    /// None: automatic, from the colliders (area x density).
    std::optional<float> mass;
    bool continuous = false;
    bool freezeRotation = false;
};

class Body2D : public Component {
  public:
    Body2D() = default;
    explicit Body2D(const Body2DDef& def);
    ~Body2D() override;

    BodyType2D bodyType() const { return type_; }
    /// May be switched at any time (a static body becomes dynamic and starts to fall).
    void setBodyType(BodyType2D t);
    bool isDynamic() const { return type_ == BodyType2D::Dynamic; }

    /// The mass in use: the given one, or with automatic mass the colliders' (area x density).
    float mass() const;
    void setMass(float m);
    /// The mass given for use without automatic mass: what scene files and copies hold (the
    /// summed mass of a body with automatic mass may be 0, or past what a file may give).
    float fixedMass() const { return mass_; }
    bool autoMass() const { return autoMass_; }
    void setAutoMass(bool a);

    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    /// Continuous collision detection against other moving bodies (fast thin strokes).
    bool continuous() const { return continuous_; }
    void setContinuous(bool c);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool f);
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float d);
    float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float d);

    /// World units per second.
    glm::vec2 velocity() const;
    void setVelocity(glm::vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    /// A force at the centre of mass; it acts during the next physics step only.
    void addForce(glm::vec2 force);
    /// An instant change of momentum at the centre of mass.
    void addImpulse(glm::vec2 impulse);
    void addTorque(float torque);

    /// World position of the body origin (the object's position after the last step).
    glm::vec2 position() const;
    /// World centre of mass.
    glm::vec2 worldCenterOfMass() const;
    bool isAwake() const;
    void wakeUp();
    /// Whether the body takes part in the simulation now (enabled, active, in the world).
    bool simulated() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics2D;
    friend class Collider2D;
    detail::BodyRec* rec_ = nullptr;
    BodyType2D type_ = BodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool autoMass_ = true;
    float gravityScale_ = 1.0f;
    bool continuous_ = false;
    bool freezeRotation_ = false;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    glm::vec2 velocity_{0.0f};  // kept while the body is not in the world
    float angularVelocity_ = 0.0f;
    glm::vec2 pendingForce_{0.0f};
    float pendingTorque_ = 0.0f;
};

}  // namespace eng
