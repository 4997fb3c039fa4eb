/*
 * Drives a roaming agent that alternates rests with patrolling or wandering, and breaks off to
 * chase and attack a target that comes near. Every frame onFrame runs Patrol or Wander, and both
 * first ask restAndChase whether a rest or a chase takes up the frame. Movement goes through a
 * CapsuleMover or a NavAgent; onCreate sets up the one the controller type asks for and clears the
 * other pointer, so the type must not change afterwards. The resting flag and its timer link the
 * parts: arriving, losing the target and attacking all set the flag, and restAndChase counts the
 * timer down.
 */
#include "behaviours/AIWithCharacterController.h"

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Registry.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/NavAgent.h"
#include "platform/world3d/Orientation.h"
#include "platform/world3d/World3D.h"

namespace {
constexpr float kArrivalDistance = 0.3f;
// How far from a wanted point the navigation mesh is searched, for waypoints and wander points
// alike.
constexpr float kSampleDistance = 2.0f;
constexpr float kWanderReach = 5.0f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
}  // namespace

void AIWithCharacterController::onCreate() {
    eng::Object& o = object();
    // The member has the same name as its enum and hides it inside the class, hence the leading ::
    // on the enumerators here and below.
    switch (AIControllerType) {
        case ::AIControllerType::CharacterMover:
            // The other kind of mover is removed so that two components do not steer the same
            // object.
            if (auto* a = o.get<eng::NavAgent>()) engine().destroy(*a);
            agent_.reset();
            mover_ = o.get<eng::CapsuleMover>();
            if (!mover_) {
                // A missing component is only reported; one is added in its place, so the pointer
                // is set for the code that uses it later.
                engine().log().error("AI缺少角色控制器组件，建议手动添加");
                mover_ = &o.add<eng::CapsuleMover>();
            }
            break;
        case ::AIControllerType::NavAgent:
            if (auto* m = o.get<eng::CapsuleMover>()) engine().destroy(*m);
            mover_.reset();
            agent_ = o.get<eng::NavAgent>();
            if (!agent_) {
                engine().log().error("AI缺少导航代理组件，建议手动添加");
                agent_ = &o.add<eng::NavAgent>();
            }
            break;
    }
    anim_ = o.get<eng::AnimParams>();
    // Comes last because it already uses the animation parameters and, for a NavAgent, the agent
    // pointer.
    StartReset();
}

// Starts a rest of random length between the two ends of resetTimeRange. A NavAgent keeps walking
// to its last destination by itself, so it is stopped by sending it to where it stands; a
// CapsuleMover stops simply because nobody moves it.
void AIWithCharacterController::StartReset() {
    if (AIControllerType == ::AIControllerType::NavAgent)
        agent_->setDestination(object().position());
    isResting = true;
    resetTimer = engine().random().range(resetTimeRange.x, resetTimeRange.y);
    anim_->setBool("walk", false);
}

void AIWithCharacterController::onFrame() {
    switch (AIBehaviourType) {
        case ::AIBehaviourType::PATROL:
            Patrol();
            break;
        case ::AIBehaviourType::WANDER:
            Wander();
            break;
    }
}

// Returns true when the frame is used up and the caller must do nothing more. Resting comes before
// chasing, so a target that walks up to a resting agent is not noticed until the rest ends. With
// 0.05 s left and frames of 0.02 s, the third frame ends the rest and the fourth is the first to
// move.
bool AIWithCharacterController::restAndChase() {
    if (isResting) {
        resetTimer -= engine().time().deltaTime();
        if (resetTimer <= 0.0f) {
            isResting = false;
            anim_->setBool("walk", true);
        }
        // A rest that goes on stands still; one that just ended starts moving next frame.
        return true;
    }
    if (enableChaseFunc && chaseTarget &&
        glm::distance(object().position(), chaseTarget->position()) < chaseRadius) {
        Chase();
        return true;
    }
    return false;
}

// Needs the CapsuleMover. The height difference is dropped before turning, so the agent stays
// upright even when the point lies above or below it.
void AIWithCharacterController::turnAndStepToward(glm::vec3 point) {
    const float dt = engine().time().deltaTime();
    eng::Object& o = object();
    glm::vec3 d = point - o.position();
    d.y = 0.0f;
    d = eng::normalizedOrZero(d);
    // Turns by a share of the angle still left, so the turn slows as it nears its goal: a
    // rotationSpeed of 6 at 1/60 s covers a tenth of the rest each frame.
    o.setRotation(eng::slerpClamped(o.rotation(), eng::lookRotation(d), dt * rotationSpeed));
    // Pressed downward as much as forward: keeps the mover on the ground.
    d.y = -1.0f;
    // Scaled back to length 1 with the downward part included, so the pace over the ground is
    // about 0.71 of walkSpeed: 2 gives roughly 1.41 units per second.
    d = eng::normalizedOrZero(d);
    mover_->move(d * walkSpeed * dt);
}

void AIWithCharacterController::Patrol() {
    if (restAndChase()) return;
    if (patrolWayPoints.empty()) return;  // nowhere to go: stand still
    // Checked by hand because operator[] on a vector does not check, and the index is kept from
    // frame to frame apart from the list it points into.
    if (currentWaypointIndex < 0 ||
        currentWaypointIndex >= static_cast<int>(patrolWayPoints.size()))
        throw eng::IndexError("patrolWayPoints has no index " +
                              std::to_string(currentWaypointIndex));
    // Read anew each frame, so a waypoint that moves is followed.
    glm::vec3 w = patrolWayPoints[static_cast<std::size_t>(currentWaypointIndex)]->position();
    switch (AIControllerType) {
        case ::AIControllerType::NavAgent:
            // No mesh point near the waypoint leaves the destination as it was.
            if (auto p = eng::World3D::install(engine()).sampleNavMesh(w, kSampleDistance))
                agent_->setDestination(*p);
            break;
        case ::AIControllerType::CharacterMover:
            turnAndStepToward(w);
            break;
    }
    // Height counts in this distance: 0.2 across and 0.25 up makes about 0.32, which is not yet an
    // arrival.
    if (glm::distance(object().position(), w) < kArrivalDistance) {
        // Wraps round to the first waypoint: with three of them, index 2 gives 3 % 3 = 0. A rest
        // follows at each waypoint reached.
        currentWaypointIndex =
            (currentWaypointIndex + 1) % static_cast<int>(patrolWayPoints.size());
        StartReset();
    }
}

glm::vec3 AIWithCharacterController::randomHeading() {
    int degrees = engine().random().range(0, 360);
    return eng::turnAboutY(static_cast<float>(degrees)) * glm::vec3(0.0f, 0.0f, 1.0f);
}

void AIWithCharacterController::Wander() {
    if (restAndChase()) return;
    eng::Random& rnd = engine().random();
    const float dt = engine().time().deltaTime();
    wanderTimer -= dt;
    switch (AIControllerType) {
        case ::AIControllerType::NavAgent: {
            // Sent again each frame because StartReset and Chase point the agent elsewhere;
            // wanderPos keeps the wander goal through those breaks.
            agent_->setDestination(wanderPos);
            // A path still being worked out does not count as arrived, whatever distance the agent
            // reports meanwhile.
            bool arrived =
                agent_->remainingDistance() <= agent_->stoppingDistance && !agent_->pathPending();
            // The timer also ends a walk to a point that cannot be reached in time. The next point
            // and time are drawn before the choice to rest, so they are ready when the rest is
            // over.
            if (arrived || wanderTimer <= 0.0f) {
                wanderPos = RandomWanderPointByNavMesh();
                wanderTimer = rnd.range(wanderTimeRange.x, wanderTimeRange.y);
                float r = rnd.value();
                // wanderRandom is the chance to walk on without a rest: at 0.7, a draw of 0.4 goes
                // on and 0.9 rests.
                if (wanderRandom < r) StartReset();
            }
            break;
        }
        case ::AIControllerType::CharacterMover: {
            eng::Object& o = object();
            mover_->move(wanderDirection * walkSpeed * dt);
            o.setRotation(eng::rotateTowards(o.rotation(), eng::lookRotation(wanderDirection),
                                             rotationSpeed * dt));
            // The new heading is used from the next frame on. The timer is left alone, so dodging
            // obstacles does not lengthen the walk.
            if (CheckForObstacle()) wanderDirection = randomHeading();
            if (wanderTimer > 0.0f) break;
            float r = rnd.value();
            if (wanderRandom > r) {
                wanderDirection = randomHeading();
                wanderTimer = rnd.range(wanderTimeRange.x, wanderTimeRange.y);
            } else {
                // Heading and timer stay as they are, so the timer is still used up after the rest
                // and the first walking frame draws again.
                StartReset();
            }
            break;
        }
    }
}

glm::vec3 AIWithCharacterController::RandomWanderPointByNavMesh() {
    // The point lies in a ball, so it may be above or below the agent; the mesh search then brings
    // it to walkable ground.
    glm::vec3 p = engine().random().insideUnitSphere() * kWanderReach + object().position();
    // Nothing on the mesh nearby keeps the current destination.
    auto hit = eng::World3D::install(engine()).sampleNavMesh(p, kSampleDistance);
    return hit ? *hit : wanderPos;
}

// Looks along the walking direction from half the mover's height, so it needs the CapsuleMover.
// Only a hit taller than the mover counts: at height 2, something 1.5 tall is ignored and
// something 2.5 tall turns the agent away.
bool AIWithCharacterController::CheckForObstacle() {
    const float h = mover_->height;
    glm::vec3 origin = object().position() + kUp * (h * 0.5f);
    eng::RayHit3D hit =
        eng::World3D::install(engine()).raycast(origin, wanderDirection, wanderRaycastDistance);
    if (!hit) return false;
    if (hit.bounds.size().y > h) {
        engine().log().debug("检测到障碍物：" + hit.object()->name());
        return true;
    }
    return false;
}

// Between the two radii nothing happens and the chase goes on. With an attack radius of 1 and a
// chase radius of 5, a distance of 0.8 attacks, 3 keeps chasing and 5.2 gives up into a rest.
void AIWithCharacterController::attackOrGiveUp() {
    float d = glm::distance(object().position(), chaseTarget->position());
    if (d < attackRadius)
        StartAttack();
    else if (d > chaseRadius)
        StartReset();
}

// Uses the target without a check: restAndChase has made sure of it, and a call by any other way
// must do the same.
void AIWithCharacterController::Chase() {
    glm::vec3 t = chaseTarget->position();
    switch (AIControllerType) {
        case ::AIControllerType::NavAgent:
            agent_->setDestination(t);
            break;
        case ::AIControllerType::CharacterMover:
            turnAndStepToward(t);
            break;
    }
    // Both kinds attack and give up alike, measured from where the agent stands now.
    attackOrGiveUp();
}

void AIWithCharacterController::StartAttack() {
    if (AIControllerType == ::AIControllerType::NavAgent)
        agent_->setDestination(object().position());
    isResting = true;  // resetTimer keeps its value: the countdown goes on from it
    anim_->setBool("walk", false);
    anim_->setTrigger("attack");
    // The method is named by a string, so keep it in step with the name given in registerType.
    invoke("EndAttack", attackinterval);
}

void AIWithCharacterController::EndAttack() {
    isResting = false;
}

void AIWithCharacterController::registerType(eng::Registry& registry) {
    using C = AIWithCharacterController;
    // The fields passed with false are the ones this class changes itself as it runs; the others
    // are settings it only reads.
    registry.add<C>("AIWithCharacterController")
        .field("AIBehaviourType", &C::AIBehaviourType)
        .field("AIControllerType", &C::AIControllerType)
        .field("walkSpeed", &C::walkSpeed)
        .field("rotationSpeed", &C::rotationSpeed)
        .field("resetTimeRange", &C::resetTimeRange)
        .field("resetTimer", &C::resetTimer, false)
        .field("isResting", &C::isResting, false)
        .field("patrolWayPoints", &C::patrolWayPoints)
        .field("currentWaypointIndex", &C::currentWaypointIndex, false)
        .field("wanderRandom", &C::wanderRandom)
        .field("wanderRaycastDistance", &C::wanderRaycastDistance)
        .field("wanderTimeRange", &C::wanderTimeRange)
        .field("wanderDirection", &C::wanderDirection, false)
        .field("wanderTimer", &C::wanderTimer, false)
        .field("wanderPos", &C::wanderPos, false)
        .field("enableChaseFunc", &C::enableChaseFunc)
        .field("chaseTarget", &C::chaseTarget)
        .field("chaseRadius", &C::chaseRadius)
        .field("attackinterval", &C::attackinterval)
        .field("attackRadius", &C::attackRadius)
        .method("Patrol", &C::Patrol)
        .method("Wander", &C::Wander)
        .method("Chase", &C::Chase)
        .method("StartReset", &C::StartReset)
        .method("StartAttack", &C::StartAttack)
        .method("EndAttack", &C::EndAttack);
}
