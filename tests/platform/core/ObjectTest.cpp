// Objects: the hierarchy, lookups by name, path and tag, and placement through parents.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

// Searches through the engine skip inactive objects, whether by name, path or tag, so only one of
// the two "Label" objects is counted. Lookups through a parent do find them.
TEST(Hierarchy, LookupsSeeActiveObjectsOnlyAndChildLookupsSeeAll) {
    eng::Engine e;
    auto& canvas = e.createObject("Canvas");
    auto& label = e.createObject("PenPercent", &canvas);
    label.setTag("Label");
    auto& hidden = e.createObject("Hidden", &canvas);
    hidden.setTag("Label");
    hidden.setActive(false);
    EXPECT_EQ(e.find("/Canvas/PenPercent"), &label);
    EXPECT_EQ(e.find("Canvas/PenPercent"), &label);
    EXPECT_EQ(e.find("PenPercent"), &label);
    EXPECT_EQ(e.find("Hidden"), nullptr);
    EXPECT_EQ(e.find("/Canvas/Hidden"), nullptr);
    EXPECT_EQ(e.findAllWithTag("Label").size(), 1u);
    EXPECT_EQ(canvas.findChild("Hidden"), &hidden) << "child lookups see inactive children";
    // The canvas has two children, at 0 and 1, so 2 is the first index past the end.
    EXPECT_THROW(canvas.child(2), eng::IndexError);
    EXPECT_EQ(label.path(), "/Canvas/PenPercent");
}

TEST(Placement, WorldAndLocalAgreeThroughParents) {
    eng::Engine e;
    auto& p = e.createObject("P");
    p.setPosition({1, 2, 0});
    p.setEulerAngles({0, 0, 90});
    p.setLocalScale({2, 2, 1});
    auto& c = e.createObject("C", &p);
    c.setLocalPosition({1, 0, 0});
    // The local point (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0) and
    // moved by the parent to (1, 4, 0).
    glm::vec3 w = c.position();
    EXPECT_NEAR(w.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.y, 4.0f, 1e-5f);
    EXPECT_NEAR(c.eulerAngles().z, 90.0f, 1e-3f);
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c.position()), 0.0f, 1e-5f);
    // Passing true keeps the world placement, so the parent's scale of 2 moves into the child's
    // own local scale.
    c.setParent(nullptr, true);
    EXPECT_NEAR(glm::length(c.position()), 0.0f, 1e-5f);
    EXPECT_NEAR(c.localScale().x, 2.0f, 1e-5f);

    struct Case {
        glm::vec3 euler;
    };
    for (Case k : {Case{{10, 20, 30}}, Case{{0, 0, 359}}, Case{{45, 0, 0}}, Case{{0, 270, 0}}}) {
        auto& o = e.createObject("E");
        o.setEulerAngles(k.euler);
        glm::vec3 back = o.eulerAngles();
        glm::quat q1 = o.rotation();
        o.setEulerAngles(back);
        // Compares rotations rather than angles, since different Euler angles can describe the
        // same turn. The absolute value is needed because a quaternion and its negative are the
        // same rotation.
        EXPECT_NEAR(std::abs(glm::dot(q1, o.rotation())), 1.0f, 1e-5f);
    }
}
