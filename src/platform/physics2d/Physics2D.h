#pragma once
// The 2D physics service: one world, stepped once per fixed step. Before the step, bodies of
// objects moved by code are teleported and changed colliders rebuilt; after it, body placements
// are written back to the objects and the buffered contact events are delivered.
//
// Settings come from the "physics2d" section of assets/project.json:
//   {"gravity": [0, -9.81], "velocityIterations": 8, "positionIterations": 3,
//    "ignore": [["Gas", "Gas"], ["Gas", "Water"]]}
// where "ignore" lists pairs of layer names that never collide.
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/Collider2D.h"

namespace eng {

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct RayHit2D {
    Collider2D* collider = nullptr;
    Object* object = nullptr;
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    float distance = 0.0f;
    /// distance / the ray's length.
    float fraction = 0.0f;
};

struct ContactPoint2D {
    glm::vec2 point{0.0f};
    /// Points from the other collider towards this one.
    glm::vec2 normal{0.0f};
};

/// A solid contact that began, as seen by one side. Pointers are valid during the call only.
struct Collision2D {
    Collider2D* collider = nullptr;     // the other side
    Object* object = nullptr;           // the other collider's object
    Body2D* body = nullptr;             // the other collider's body (nullptr: static geometry)
    Collider2D* ownCollider = nullptr;  // this side
    std::array<ContactPoint2D, 2> contacts{};
    int contactCount = 0;
    /// Velocity of the other side relative to this one, at the first contact point, as the
    /// contact began.
    glm::vec2 relativeVelocity{0.0f};
};

struct Physics2DStats {
    int bodyCount = 0;
    int awakeBodyCount = 0;
    int colliderCount = 0;
    int contactCount = 0;  // pairs whose bounding boxes overlap (touching or not)
    int touchingContactCount = 0;
    // Milliseconds spent in the last step, as the physics library measured them.
    float stepMs = 0.0f;
    float collideMs = 0.0f;
    float solveMs = 0.0f;
    float solveToiMs = 0.0f;
    float broadphaseMs = 0.0f;
    // Milliseconds of the last step measured by the service around the library's step.
    float syncMs = 0.0f;       // pending placement and collider changes applied
    float writeBackMs = 0.0f;  // body placements written to the objects
    float deliverMs = 0.0f;    // contact events delivered to components
    int contactEvents = 0;     // contacts that began in the last step
    int sweptBodies = 0;       // continuous bodies swept against moving bodies in the last step
    long long massComputations = 0;  // bodies' masses summed since the service started
};

class Physics2D : public Service {
  public:
    /// The engine's physics service, added when absent.
    static Physics2D& install(Engine& engine);

    explicit Physics2D(Engine& engine);
    ~Physics2D() override;

    Engine& engine() const { return engine_; }

    glm::vec2 gravity() const;
    void setGravity(glm::vec2 g);
    /// Collision matrix by layer index (0..31).
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);
    /// Every layer but one named "Ignore Raycast" (the mask game queries use by default).
    std::uint32_t defaultRaycastLayers() const;
    /// Mask of the named layers; unknown names are left out.
    std::uint32_t layerMask(std::initializer_list<std::string_view> names) const;

    /// First collider along the ray (triggers included; a collider the ray starts in is not
    /// reported; a zero or negative length hits nothing).
    std::optional<RayHit2D> raycast(glm::vec2 origin, glm::vec2 direction, float distance,
                                    std::uint32_t layerMask = kAllLayers);
    /// A collider containing the point, if any.
    Collider2D* overlapPoint(glm::vec2 point, std::uint32_t layerMask = kAllLayers);
    /// Every collider overlapping the circle.
    std::vector<Collider2D*> overlapCircleAll(glm::vec2 center, float radius,
                                              std::uint32_t layerMask = kAllLayers);
    Collider2D* overlapCircle(glm::vec2 center, float radius, std::uint32_t layerMask = kAllLayers);

    /// Calls `visit` with every collider taking part in the world, its body (nullptr: static
    /// level geometry) and its box in the world as the broadphase keeps it (a little larger than
    /// the shape, more for a moving one), as of the last step.
    void forEachColliderBounds(
        const std::function<void(const Collider2D&, const Body2D*, glm::vec2 min, glm::vec2 max)>&
            visit) const;

    /// Applies pending changes now (done by itself before every step and query).
    void sync();
    Physics2DStats stats() const;

    void onFixedStep(float dt) override;
    void onComponentDestroyed(Component& c) override;

    struct Impl;

  private:
    friend class Body2D;
    friend class Collider2D;
    friend class PhysicsMaterial2D;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
