#include "platform/world3d/CapsuleMover.h"

#include "platform/world3d/World3D.h"

namespace eng {

CapsuleMover::MoveResult CapsuleMover::move(glm::vec3 displacement) {
    return World3D::install(engine()).moveCapsule(*this, displacement);
}

}  // namespace eng
