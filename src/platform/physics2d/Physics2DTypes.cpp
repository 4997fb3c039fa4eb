/*
 * Describes the 2D body, the collider base and its shapes to a Registry, so that their state can
 * be reached by property name. Each property ties a string to a getter and a setter, and numeric
 * ones also carry a check built from the shared physics limits. Shapes declare only their own
 * geometry and take the rest from Collider2D through inherits.
 */
#include "platform/physics2d/Physics2DTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Physics2DLimits.h"

namespace eng {

// The strings are the names scene data uses, independent of the C++ names: a method can be renamed
// freely, but changing a string breaks scenes that already hold it.
void registerPhysics2DTypes(Registry& r) {
    using namespace physics2d;
    // The mass property reads fixedMass but writes through setMass, and autoMass is a separate
    // property. Gravity scale has a range symmetric about zero, so negative values pass, while
    // damping starts at zero.
    r.add<Body2D>("Body2D")
        .property("bodyType", &Body2D::bodyType, &Body2D::setBodyType)
        .property("mass", &Body2D::fixedMass, &Body2D::setMass, checks::above(0.0f, kMaxMass))
        .property("autoMass", &Body2D::autoMass, &Body2D::setAutoMass)
        .property("gravityScale", &Body2D::gravityScale, &Body2D::setGravityScale,
                  checks::between(-kMaxGravityScale, kMaxGravityScale))
        .property("continuous", &Body2D::continuous, &Body2D::setContinuous)
        .property("freezeRotation", &Body2D::freezeRotation, &Body2D::setFreezeRotation)
        .property("linearDamping", &Body2D::linearDamping, &Body2D::setLinearDamping,
                  checks::between(0.0f, kMaxDamping))
        .property("angularDamping", &Body2D::angularDamping, &Body2D::setAngularDamping,
                  checks::between(0.0f, kMaxDamping))
        .property("velocity", &Body2D::velocity, &Body2D::setVelocity, checks::within<2>(kMaxSpeed))
        .property("angularVelocity", &Body2D::angularVelocity, &Body2D::setAngularVelocity,
                  checks::between(-kMaxAngularSpeed, kMaxAngularSpeed))
        .method("wakeUp", &Body2D::wakeUp);

    // Registered ahead of the shapes that name it as their base. A limit changed here applies to
    // all five of them.
    r.add<Collider2D>("Collider2D")
        .property("trigger", &Collider2D::isTrigger, &Collider2D::setTrigger)
        .property("offset", &Collider2D::offset, &Collider2D::setOffset,
                  checks::within<2>(kMaxLocalExtent))
        .property("density", &Collider2D::density, &Collider2D::setDensity,
                  checks::between(0.0f, kMaxDensity))
        .property("material", &Collider2D::material, &Collider2D::setMaterial);
    r.add<BoxShape2D>("BoxShape2D")
        .inherits<Collider2D>()
        .property("size", &BoxShape2D::size, &BoxShape2D::setSize,
                  checks::within<2>(kMaxLocalExtent));
    r.add<CircleShape2D>("CircleShape2D")
        .inherits<Collider2D>()
        .property("radius", &CircleShape2D::radius, &CircleShape2D::setRadius,
                  checks::between(-kMaxLocalExtent, kMaxLocalExtent));
    r.add<CapsuleShape2D>("CapsuleShape2D")
        .inherits<Collider2D>()
        .property("size", &CapsuleShape2D::size, &CapsuleShape2D::setSize,
                  checks::within<2>(kMaxLocalExtent))
        .property("direction", &CapsuleShape2D::direction, &CapsuleShape2D::setDirection);
    r.add<PolygonShape2D>("PolygonShape2D")
        .inherits<Collider2D>()
        .property("points", &PolygonShape2D::points, &PolygonShape2D::setPoints,
                  checks::pointsWithin(kMaxLocalExtent, kMaxShapePoints));
    // Takes the same extent and point count limits as PolygonShape2D. The check on points knows
    // nothing of loop.
    r.add<EdgeShape2D>("EdgeShape2D")
        .inherits<Collider2D>()
        .property("points", &EdgeShape2D::points, &EdgeShape2D::setPoints,
                  checks::pointsWithin(kMaxLocalExtent, kMaxShapePoints))
        .property("loop", &EdgeShape2D::loop, &EdgeShape2D::setLoop);
}

}  // namespace eng
