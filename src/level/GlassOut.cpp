/*
 * Prepares the glass at the start and undoes part of GlassFill's calming when a counted particle
 * enters this trigger. The wall material and the beaker picture are handled separately, so a
 * failure to load one does not stop the other.
 */
#include "level/GlassOut.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"

void GlassOut::onStart() {
    eng::Engine& e = engine();
    try {
        auto material = eng::PhysicsMaterial2D::load(e, "WaterPhysMat");
        std::vector<eng::CapsuleShape2D*> walls;
        object().collectInChildren(walls, true);
        for (eng::CapsuleShape2D* wall : walls)
            wall->setMaterial(material);
    } catch (const eng::PlatformError& err) {
        e.log().error(std::string("GlassOut: no water material: ") + err.what());
    }

    eng::Object* glass = object().parent();
    if (!glass) return;
    // Returning here also leaves this object's own sprite view as the scene set it.
    for (eng::Object* child : glass->children())
        if (child->name() == "烧杯") return;  // the scene brings its own beaker
    try {
        e.scenes().instantiate("烧杯", glass);
    } catch (const eng::PlatformError& err) {
        // Keep the scene's own glass picture rather than leave the glass invisible.
        e.log().error(std::string("GlassOut: no beaker template: ") + err.what());
        return;
    }
    // Reached only once the beaker exists, so the two pictures do not overlap.
    if (auto* view = object().get<eng::SpriteView>()) view->setEnabled(false);
}

void GlassOut::onTriggerEnter(eng::Collider2D& other) {
    // GlassFill sets this tag when it counts a particle and lowers its gravity to 0.3. The tag
    // stays, so the particle is neither counted nor slowed again.
    if (!other.object().compareTag("InGlassWater")) return;
    if (eng::Body2D* body = other.attachedBody()) body->setGravityScale(1.0f);
}

void registerGlassOut(eng::Registry& registry) {
    registry.add<GlassOut>("GlassOut");
}
