#pragma once
// The 3D world service: colliders (Bullet, collision only), first-hit ray queries, the sweeps
// behind CapsuleMover, and the navigation mesh (Recast/Detour) with its agents. Components
// install it on first use; it keeps itself in step with their objects' placement.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/Collider3D.h"

namespace eng {

class CapsuleMover;
class NavAgent;

/// The first hit of a ray query; collider empty when nothing was hit.
struct RayHit3D {
    Ref<Collider3D> collider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    /// World bounds of the collider hit.
    Bounds3D bounds;

    bool hit() const { return collider.get() != nullptr; }
    explicit operator bool() const { return hit(); }
    /// The collider's object, or nullptr without a hit.
    Object* object() const;
};

/// A line for debug views (the top view draws them); gone after the frame it was added in.
struct DebugLine3D {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    Color color;
};

/// How the navigation mesh is rasterised and which agent it is made for.
struct NavMeshSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentClimb = 0.3f;
    float maxSlopeDegrees = 45.0f;
};

class World3D : public Service {
  public:
    /// The engine's world, added when absent.
    static World3D& install(Engine& engine);
    explicit World3D(Engine& engine);
    ~World3D() override;

    /// Every layer but "Ignore Raycast" (when the project names one).
    std::uint32_t defaultLayers() const;

    /// First hit along direction (need not be unit length) within maxDistance, over the default
    /// layers, triggers included. A ray starting inside a collider does not report it; a zero
    /// direction or distance hits nothing.
    RayHit3D raycast(glm::vec3 from, glm::vec3 direction, float maxDistance);
    RayHit3D raycast(glm::vec3 from, glm::vec3 direction, float maxDistance,
                     std::uint32_t layerMask, bool hitTriggers);

    // Debug drawing of queries (not part of the game's picture).
    void debugLine(glm::vec3 from, glm::vec3 to, Color color);
    void debugRay(glm::vec3 from, glm::vec3 directionTimesLength, Color color);
    const std::vector<DebugLine3D>& debugLines() const { return debugLines_; }

    // Navigation.
    NavMeshSettings& navSettings() { return navSettings_; }
    /// Builds the mesh from the static solid colliders now (otherwise it is built on first use
    /// and again after static colliders come or go).
    void rebuildNavMesh();
    /// Polygons of the current mesh (building it when needed); 0 when nothing is walkable.
    int navPolygonCount();
    /// The mesh point nearest to point within maxDistance, over all areas.
    std::optional<glm::vec3> sampleNavMesh(glm::vec3 point, float maxDistance);

    std::vector<Collider3D*> colliders() const;
    std::vector<CapsuleMover*> movers() const;
    std::vector<NavAgent*> agents() const;

    // Service
    void onFixedStep(float dt) override;

  private:
    friend class Collider3D;
    friend class CapsuleMover;
    friend class NavAgent;
    struct Impl;
    void addCollider(Collider3D& c);
    void removeCollider(Collider3D& c);
    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);
    CapsuleMover::MoveResult moveCapsule(CapsuleMover& m, glm::vec3 displacement);
    bool agentSetDestination(NavAgent& a, glm::vec3 point);
    bool agentWarp(NavAgent& a, glm::vec3 point);
    void stepAgent(NavAgent& a, float dt);
    bool ensureNavMesh();
    bool placeAgent(NavAgent& a, glm::vec3 feet);
    void computePath(NavAgent& a);
    void sync();

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    NavMeshSettings navSettings_;
    std::vector<DebugLine3D> debugLines_;
    std::int64_t debugFrame_ = -1;
};

}  // namespace eng
