#pragma once
// A character capsule moved by explicit displacements: it slides along colliders, climbs steps
// up to stepOffset and keeps to the ground it stands on. No gravity of its own: a caller that
// wants to fall pushes downward. It is itself a capsule collider (rays see it, other movers
// bump into it) but never part of the navigation mesh.
#include <glm/glm.hpp>

#include "platform/world3d/Collider3D.h"

namespace eng {

class CapsuleMover : public Collider3D {
  public:
    CapsuleMover() {
        shape = Shape3D::Capsule;
        center = {0.0f, 1.0f, 0.0f};  // the feet at the object's position
        isStatic = false;
    }
    /// Tallest ledge climbed without pushing up.
    float stepOffset = 0.3f;
    /// Steepest ground, in degrees, that counts as standing on it.
    float slopeLimit = 45.0f;
    /// Gap kept to every collider, so that sweeps never start in contact.
    float skinWidth = 0.01f;

    struct MoveResult {
        bool below = false;  // stands on ground after the move
        bool sides = false;  // touched something while sliding
        bool above = false;  // hit a ceiling
    };
    /// Moves the object by the displacement, with collisions. Returns what was touched.
    MoveResult move(glm::vec3 displacement);
    bool isGrounded() const { return grounded_; }
    /// The displacement actually made by the last move.
    glm::vec3 lastMove() const { return lastMove_; }

  private:
    friend class World3D;
    bool grounded_ = false;
    glm::vec3 lastMove_{0.0f};
};

}  // namespace eng
