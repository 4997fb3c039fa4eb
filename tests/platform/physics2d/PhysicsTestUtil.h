/*
 * Builders that let a physics test set up a scene in a few lines, advance it by fixed steps and
 * read back the result. Boxes and balls are created as engine objects with their shapes attached,
 * and stepping drives the physics directly instead of running the engine loop. A component can be
 * added to an object to log the contacts it receives and to react to them during the callback.
 */
#pragma once
// Small builders shared by the 2D physics tests.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "support/QuietEngine.h"

namespace physics_test {

using ::test::quietConfig;

// Only a shape is added, no Body2D; a caller that wants the box to have one must add it.
inline eng::Object& boxAt(eng::Engine& e, const std::string& name, glm::vec2 pos, glm::vec2 size,
                          eng::Object* parent = nullptr) {
    eng::Object& o = e.createObject(name, parent);
    o.setPosition({pos.x, pos.y, 0.0f});
    o.add<eng::BoxShape2D>().setSize(size);
    return o;
}

inline eng::Object& ballAt(eng::Engine& e, const std::string& name, glm::vec2 pos, float radius,
                           eng::BodyType2D type = eng::BodyType2D::Dynamic) {
    eng::Object& o = e.createObject(name);
    o.setPosition({pos.x, pos.y, 0.0f});
    o.add<eng::Body2D>().setBodyType(type);
    o.add<eng::CircleShape2D>().setRadius(radius);
    return o;
}

// Sixty steps make one simulated second, whatever the real time taken.
inline void step(eng::Engine& e, int n = 1) {
    auto& p = eng::Physics2D::install(e);
    for (int i = 0; i < n; ++i)
        p.onFixedStep(1.0f / 60.0f);
}

inline glm::vec2 pos2(const eng::Object& o) {
    glm::vec3 p = o.position();
    return {p.x, p.y};
}

/// Records what reaches one object and runs an optional action on it.
struct Recorder : eng::Component {
    std::vector<std::string> begins;    // names of the other objects
    std::vector<std::string> triggers;  // names of the other colliders' objects
    std::vector<eng::Collision2D> collisions;
    std::function<void(const eng::Collision2D&)> onBegin;
    std::function<void(eng::Collider2D&)> onTrigger;
    void onCollisionBegin(const eng::Collision2D& c) override {
        begins.push_back(c.object->name());
        // Logged before the action runs, so an action can already see its own contact in the
        // lists.
        collisions.push_back(c);
        if (onBegin) onBegin(c);
    }
    void onTriggerEnter(eng::Collider2D& c) override {
        triggers.push_back(c.object().name());
        if (onTrigger) onTrigger(c);
    }
};

}  // namespace physics_test
