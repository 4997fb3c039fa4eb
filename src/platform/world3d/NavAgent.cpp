/*
 * Places agents on the navigation mesh, plans their paths and walks them. setDestination and warp
 * forward to World3D, whose methods here work directly on the agent's private state.
 * agentSetDestination only stores a snapped target and sets pending_; the next stepAgent runs
 * computePath, moves along corners_ and writes the object's position. polyRef_ is the polygon
 * underfoot, 0 when off the mesh, and written_ is the last position given to the object, so a
 * difference between the two positions reveals a move from outside. ensureNavMesh() has to succeed
 * before a query is made.
 */
#include "platform/world3d/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/world3d/Orientation.h"
#include "platform/world3d/World3DImpl.h"

namespace eng {

namespace {

// Longer routes are cut to this many polygons and then handled like a partial path.
constexpr int kMaxPathPolys = 256;
// Includes the start point, so at most 63 corners are kept to walk.
constexpr int kMaxCorners = 64;

}  // namespace

bool NavAgent::setDestination(glm::vec3 point) {
    return World3D::install(engine()).agentSetDestination(*this, point);
}

float NavAgent::remainingDistance() const {
    // Before the first path exists, the straight-line distance stands in, so that a caller polling
    // for arrival does not read 0 right after setDestination. If an older path is still held, its
    // length is returned instead.
    if (!hasPath_) return pending_ ? glm::distance(meshPos_, target_) : 0.0f;
    float sum = 0.0f;
    glm::vec3 from = meshPos_;
    for (const auto& c : corners_) {
        sum += glm::distance(from, c);
        from = c;
    }
    return sum;
}

bool NavAgent::warp(glm::vec3 point) {
    return World3D::install(engine()).agentWarp(*this, point);
}

void NavAgent::onEnable() {
    World3D::install(engine()).addAgent(*this);
}

void NavAgent::onDisable() {
    if (auto* w = engine().findService<World3D>()) w->removeAgent(*this);
}

// ---- the world's side of agents: placing them on the mesh, planning and walking paths ----

void World3D::addAgent(NavAgent& a) {
    // Enabling twice must not list the agent twice, or it would be stepped twice. The list holds
    // plain pointers, so an agent has to be removed before it is destroyed.
    if (std::find(impl_->agents.begin(), impl_->agents.end(), &a) == impl_->agents.end())
        impl_->agents.push_back(&a);
}

void World3D::removeAgent(NavAgent& a) {
    std::erase(impl_->agents, &a);
}

bool World3D::placeAgent(NavAgent& a, glm::vec3 feet) {
    // Cleared first, so every failure below leaves the agent off the mesh.
    a.polyRef_ = 0;
    if (!ensureNavMesh()) return false;
    // Half extents of the search box, at least 2 units each way. A radius of 1.5 widens it to 3
    // sideways.
    const float ext[3] = {std::max(2.0f, a.radius * 2.0f), std::max(2.0f, a.height),
                          std::max(2.0f, a.radius * 2.0f)};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st =
        impl_->nav.query().findNearestPoly(&feet.x, ext, &impl_->nav.filter(), &ref, nearest);
    // An empty search box is no failure to Detour: it reports success with ref 0, so both are
    // tested.
    if (dtStatusFailed(st) || ref == 0) return false;
    a.polyRef_ = ref;
    a.meshPos_ = {nearest[0], nearest[1], nearest[2]};
    // written_ must equal what the object receives, offset included; otherwise the next step would
    // take this placement for a teleport.
    a.written_ = a.meshPos_ + glm::vec3(0.0f, a.baseOffset, 0.0f);
    a.object().setPosition(a.written_);
    return true;
}

bool World3D::agentSetDestination(NavAgent& a, glm::vec3 point) {
    if (!ensureNavMesh()) return false;
    glm::vec3 objPos = a.object().position();
    if (a.polyRef_ == 0 || glm::distance(objPos, a.written_) > 1e-4f)
        if (!placeAgent(a, objPos - glm::vec3(0.0f, a.baseOffset, 0.0f))) return false;
    const float ext[3] = {2.0f, std::max(2.0f, a.height), 2.0f};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st =
        impl_->nav.query().findNearestPoly(&point.x, ext, &impl_->nav.filter(), &ref, nearest);
    if (dtStatusFailed(st) || ref == 0) return false;
    glm::vec3 target(nearest[0], nearest[1], nearest[2]);
    // The same destination again keeps the path (callers set it every frame).
    if (a.hasTarget_ && (a.hasPath_ || a.pending_) && glm::distance(target, a.target_) < 1e-4f)
        return true;
    // Only the request changes here. corners_ and hasPath_ stay, so the old path remains readable
    // until the next step plans the new one.
    a.target_ = target;
    a.targetRef_ = ref;
    a.hasTarget_ = true;
    a.pending_ = true;
    return true;
}

bool World3D::agentWarp(NavAgent& a, glm::vec3 point) {
    // The path is dropped before placing, so it is gone even when no mesh lies near the point.
    a.hasTarget_ = a.hasPath_ = a.pending_ = false;
    a.corners_.clear();
    a.velocity_ = {};
    return placeAgent(a, point);
}

void World3D::computePath(NavAgent& a) {
    // Reset before anything can fail, so a failed plan is not retried on each step. Asking for the
    // same destination again then counts as a new request, since neither hasPath_ nor pending_ is
    // set.
    a.pending_ = false;
    a.hasPath_ = false;
    a.corners_.clear();
    if (a.polyRef_ == 0) return;
    if (a.targetRef_ == 0) {  // lost with a rebuilt mesh: find it again
        const float ext[3] = {2.0f, std::max(2.0f, a.height), 2.0f};
        float nearest[3];
        dtPolyRef ref = 0;
        if (dtStatusFailed(impl_->nav.query().findNearestPoly(
                &a.target_.x, ext, &impl_->nav.filter(), &ref, nearest)) ||
            ref == 0)
            return;
        a.targetRef_ = ref;
    }
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    dtStatus st = impl_->nav.query().findPath(a.polyRef_, a.targetRef_, &a.meshPos_.x, &a.target_.x,
                                              &impl_->nav.filter(), path, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return;
    float end[3] = {a.target_.x, a.target_.y, a.target_.z};
    if (path[n - 1] != a.targetRef_)  // partial: walk to the nearest reachable point
        impl_->nav.query().closestPointOnPoly(path[n - 1], &a.target_.x, end, nullptr);
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ns = 0;
    st = impl_->nav.query().findStraightPath(&a.meshPos_.x, end, path, n, straight, flags, refs,
                                             &ns, kMaxCorners, 0);
    if (dtStatusFailed(st) || ns == 0) return;
    // Point 0 is the agent's own position and is skipped. If it is the only point, the path exists
    // with no corners and nothing left to walk.
    for (int i = 1; i < ns; ++i)
        a.corners_.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    a.hasPath_ = true;
}

void World3D::stepAgent(NavAgent& a, float dt) {
    // Each early return below then reports an agent standing still.
    a.velocity_ = {};
    if (!ensureNavMesh()) return;
    glm::vec3 objPos = a.object().position();
    if (a.polyRef_ == 0 || glm::distance(objPos, a.written_) > 1e-4f) {
        if (!placeAgent(a, objPos - glm::vec3(0.0f, a.baseOffset, 0.0f))) return;
        if (a.hasTarget_) a.pending_ = true;  // moved by someone else: plan again
    }
    if (a.pending_) computePath(a);
    if (!a.hasPath_ || a.corners_.empty()) return;
    float room = a.remainingDistance() - a.stoppingDistance;
    if (room <= 0.0f) return;
    // Limited to the room left, so the agent does not overshoot its stopping distance. Speed 3.5
    // and dt 0.02 give 0.07; with 0.05 of room it moves 0.05.
    float step = std::min(a.speed * dt, room);
    const glm::vec3 start = a.meshPos_;
    glm::vec3 pos = start;
    // One step may pass several corners: with step 0.5 and a corner 0.2 away, 0.3 is left for the
    // next segment. The division below is reached only when dist exceeds step, so it is never by
    // zero.
    while (step > 1e-7f && !a.corners_.empty()) {
        glm::vec3 c = a.corners_.front();
        float dist = glm::distance(pos, c);
        if (dist <= step) {
            pos = c;
            step -= dist;
            a.corners_.erase(a.corners_.begin());
        } else {
            pos += (c - pos) / dist * step;
            step = 0.0f;
        }
    }
    dtPolyRef visited[16];
    int nvisited = 0;
    float res[3];
    // Corners are joined by straight lines, which can leave the surface on uneven ground. Detour
    // slides the move along the polygons from polyRef_, the last one visited becomes the new
    // polyRef_, and getPolyHeight supplies the height that the slide does not correct.
    dtStatus st = impl_->nav.query().moveAlongSurface(
        a.polyRef_, &start.x, &pos.x, &impl_->nav.filter(), res, visited, &nvisited, 16);
    if (dtStatusSucceed(st) && nvisited > 0) {
        a.polyRef_ = visited[nvisited - 1];
        float h = 0.0f;
        if (dtStatusSucceed(impl_->nav.query().getPolyHeight(a.polyRef_, res, &h))) res[1] = h;
        // Keep exact corners where the surface agrees, so a finished path leaves 0 to go.
        if (std::fabs(res[0] - pos.x) < 1e-3f && std::fabs(res[2] - pos.z) < 1e-3f)
            pos = {pos.x, res[1], pos.z};
        else
            pos = {res[0], res[1], res[2]};
    }
    a.meshPos_ = pos;
    // Taken from the distance really covered, so it drops on the last, shortened step.
    a.velocity_ = dt > 0.0f ? (pos - start) / dt : glm::vec3(0.0f);
    a.written_ = pos + glm::vec3(0.0f, a.baseOffset, 0.0f);
    a.object().setPosition(a.written_);
    // The climb is left out so that an agent on a slope stays upright. At 360 degrees per second
    // and dt 0.02 it turns at most 7.2 degrees a step.
    glm::vec3 flat(a.velocity_.x, 0.0f, a.velocity_.z);
    if (a.updateRotation && glm::length(flat) > 1e-4f) {
        a.object().setRotation(
            rotateTowards(a.object().rotation(), lookRotation(flat), a.angularSpeed * dt));
    }
}

}  // namespace eng
