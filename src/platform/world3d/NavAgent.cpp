#include "platform/world3d/NavAgent.h"

#include "platform/world3d/World3D.h"

namespace eng {

bool NavAgent::setDestination(glm::vec3 point) {
    return World3D::install(engine()).agentSetDestination(*this, point);
}

float NavAgent::remainingDistance() const {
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

}  // namespace eng
