#pragma once
// Private to the 3D world module: the Bullet collision world with one entry per collider, and
// the navigation mesh. Only the module's .cpp files include it.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/world3d/NavMesh.h"
#include "platform/world3d/World3D.h"

namespace eng {

namespace world3d {

inline btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

inline float maxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

/// What a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
    Shape3D shape = Shape3D::Box;
    glm::vec3 size{0.0f}, scale{0.0f};
    float radius = 0.0f, height = 0.0f;
    std::size_t vertexCount = 0, indexCount = 0;
    float meshSum = 0.0f;  // notices mesh edits that keep the counts
    bool operator==(const ShapeKey&) const = default;
};

/// Capsule radius and full height after scaling (height never below the two caps).
inline void capsuleDims(const Collider3D& c, glm::vec3 scale, float& r, float& h) {
    r = std::max(1e-4f, c.radius * maxAbs(scale.x, scale.z));
    h = std::max(c.height * std::fabs(scale.y), 2.0f * r);
}

}  // namespace world3d

struct World3D::Impl {
    struct Entry {
        Collider3D* collider = nullptr;
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionShape> shape;
        btCollisionObject object;
        world3d::ShapeKey key;
        glm::mat4 placed{0.0f};
        bool inWorld = false;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<NavAgent*> agents;

    NavMesh nav;
    bool navDirty = true;

    ~Impl() {
        for (auto& e : entries)
            if (e->inWorld) world.removeCollisionObject(&e->object);
    }
    Entry* find(const Collider3D& c) {
        for (auto& e : entries)
            if (e->collider == &c) return e.get();
        return nullptr;
    }

    /// Rebuilds the shape when its dimensions changed and places the object; true when
    /// anything changed.
    bool update(Entry& e);
};

}  // namespace eng
