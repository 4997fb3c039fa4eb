#pragma once
// A navigation-mesh agent: give it a destination and it plans a path on the mesh and walks it
// during the fixed steps, keeping its object on the mesh surface.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace eng {

class NavAgent : public Component {
  public:
    float speed = 3.5f;
    /// Turning rate toward the walking direction, degrees per second.
    float angularSpeed = 360.0f;
    /// Walking stops this far from the end of the path.
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    /// Height of the object's origin above the mesh surface.
    float baseOffset = 0.0f;
    bool updateRotation = true;

    /// Asks for a path to the point (snapped to the mesh nearby). False when the agent is not
    /// on the mesh or no mesh point lies near the destination; the old path then stays.
    bool setDestination(glm::vec3 point);
    glm::vec3 destination() const { return target_; }
    /// Length of what is left of the path; 0 without a path.
    float remainingDistance() const;
    /// A destination was set and its path is not computed yet (until the next fixed step).
    bool pathPending() const { return pending_; }
    bool hasPath() const { return hasPath_; }
    bool isOnNavMesh() const { return polyRef_ != 0; }
    /// Places the agent at a point on the mesh and drops its path.
    bool warp(glm::vec3 point);
    glm::vec3 velocity() const { return velocity_; }
    /// The corners still to walk, the last one being the end of the path.
    const std::vector<glm::vec3>& corners() const { return corners_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class World3D;
    std::uint64_t polyRef_ = 0;
    glm::vec3 meshPos_{0.0f};  // where the agent stands on the mesh
    glm::vec3 written_{0.0f};  // the object position last written, to notice teleports
    glm::vec3 target_{0.0f};
    std::uint64_t targetRef_ = 0;
    bool hasTarget_ = false;
    bool pending_ = false;
    bool hasPath_ = false;
    std::vector<glm::vec3> corners_;
    glm::vec3 velocity_{0.0f};
};

}  // namespace eng
