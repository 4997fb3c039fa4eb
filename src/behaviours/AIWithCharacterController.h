#pragma once
// A roaming 3D agent: patrols its waypoints or wanders about, rests in between, and chases and
// attacks a target that comes close. It moves with a capsule mover or a navigation agent and
// shows "walk" and "attack" on its animation parameters.
#include <glm/glm.hpp>
#include <vector>

#include "behaviours/AIBehaviourType.h"
#include "behaviours/AIControllerType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class AnimParams;
class CapsuleMover;
class NavAgent;
class Registry;
}  // namespace eng

class AIWithCharacterController : public eng::Component {
  public:
    ::AIBehaviourType AIBehaviourType = ::AIBehaviourType::PATROL;
    ::AIControllerType AIControllerType = ::AIControllerType::CharacterMover;
    float walkSpeed = 3.0f;
    float rotationSpeed = 20.0f;
    glm::vec2 resetTimeRange{0.0f, 0.0f};
    float resetTimer = 0.0f;
    bool isResting = false;
    std::vector<eng::Ref<eng::Object>> patrolWayPoints;
    int currentWaypointIndex = 0;
    float wanderRandom = 0.3f;
    float wanderRaycastDistance = 0.5f;
    glm::vec2 wanderTimeRange{0.0f, 0.0f};
    glm::vec3 wanderDirection{0.0f};
    float wanderTimer = 0.0f;
    glm::vec3 wanderPos{0.0f};
    bool enableChaseFunc = false;
    eng::Ref<eng::Object> chaseTarget;
    float chaseRadius = 8.0f;
    float attackinterval = 1.0f;
    float attackRadius = 1.0f;

    void Patrol();
    void Wander();
    void Chase();
    void StartReset();
    void StartAttack();
    void EndAttack();
    bool CheckForObstacle();
    glm::vec3 RandomWanderPointByNavMesh();

    void onCreate() override;
    void onFrame() override;

    static void registerType(eng::Registry& registry);

  private:
    /// The rest countdown and the chase test; true when they end this frame's step.
    bool restAndChase();
    void turnAndStepToward(glm::vec3 point);
    glm::vec3 randomHeading();
    void attackOrGiveUp();

    eng::Ref<eng::CapsuleMover> mover_;
    eng::Ref<eng::NavAgent> agent_;
    eng::Ref<eng::AnimParams> anim_;
};
