#include "platform/physics2d/Physics2DTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"

namespace eng {

void registerPhysics2DTypes(Registry& r) {
    r.add<Body2D>("Body2D")
        .property("bodyType", &Body2D::bodyType, &Body2D::setBodyType)
        .property("mass", &Body2D::mass, &Body2D::setMass)
        .property("autoMass", &Body2D::autoMass, &Body2D::setAutoMass)
        .property("gravityScale", &Body2D::gravityScale, &Body2D::setGravityScale)
        .property("continuous", &Body2D::continuous, &Body2D::setContinuous)
        .property("freezeRotation", &Body2D::freezeRotation, &Body2D::setFreezeRotation)
        .property("linearDamping", &Body2D::linearDamping, &Body2D::setLinearDamping)
        .property("angularDamping", &Body2D::angularDamping, &Body2D::setAngularDamping)
        .property("velocity", &Body2D::velocity, &Body2D::setVelocity)
        .property("angularVelocity", &Body2D::angularVelocity, &Body2D::setAngularVelocity)
        .method("wakeUp", &Body2D::wakeUp);

    r.add<Collider2D>("Collider2D")
        .property("trigger", &Collider2D::isTrigger, &Collider2D::setTrigger)
        .property("offset", &Collider2D::offset, &Collider2D::setOffset)
        .property("density", &Collider2D::density, &Collider2D::setDensity)
        .property("material", &Collider2D::material, &Collider2D::setMaterial);
    r.add<BoxShape2D>("BoxShape2D")
        .inherits<Collider2D>()
        .property("size", &BoxShape2D::size, &BoxShape2D::setSize);
    r.add<CircleShape2D>("CircleShape2D")
        .inherits<Collider2D>()
        .property("radius", &CircleShape2D::radius, &CircleShape2D::setRadius);
    r.add<CapsuleShape2D>("CapsuleShape2D")
        .inherits<Collider2D>()
        .property("size", &CapsuleShape2D::size, &CapsuleShape2D::setSize)
        .property("direction", &CapsuleShape2D::direction, &CapsuleShape2D::setDirection);
    r.add<PolygonShape2D>("PolygonShape2D")
        .inherits<Collider2D>()
        .property("points", &PolygonShape2D::points, &PolygonShape2D::setPoints);
    r.add<EdgeShape2D>("EdgeShape2D")
        .inherits<Collider2D>()
        .property("points", &EdgeShape2D::points, &EdgeShape2D::setPoints)
        .property("loop", &EdgeShape2D::loop, &EdgeShape2D::setLoop);
}

}  // namespace eng
