/*
 * Tells the registry the names of four oscillating components and of their settings. Each field
 * pairs a text name with a member pointer, so the text can stay the same when a member is renamed.
 * Computed values such as Moveposition are registered beside the inputs, although onFrame
 * overwrites them.
 */
#include "behaviours/BehaviourTypes.h"

#include "behaviours/TrignometricMovement.h"
#include "behaviours/TrignometricRotation.h"
#include "behaviours/TrignometricScale.h"
#include "behaviours/TrignometricTanMovement.h"
#include "platform/core/Registry.h"

void registerBehaviourTypes(eng::Registry& r) {
    // startPosition is registered too, but onStart replaces it with the object's local position,
    // so a value set before then is lost.
    r.add<TrignometricMovement>("TrignometricMovement")
        .field("Distance", &TrignometricMovement::Distance)
        .field("MovementFrequency", &TrignometricMovement::MovementFrequency)
        .field("Moveposition", &TrignometricMovement::Moveposition)
        .field("startPosition", &TrignometricMovement::startPosition)
        .field("circular", &TrignometricMovement::circular);
    r.add<TrignometricRotation>("TrignometricRotation")
        .field("AngleLimit", &TrignometricRotation::AngleLimit)
        .field("RotationFrequency", &TrignometricRotation::RotationFrequency)
        .field("FinalRotation", &TrignometricRotation::FinalRotation)
        .field("StartRotation", &TrignometricRotation::StartRotation);
    // StartRotation holds a scale in this type; the text must keep matching the name used in the
    // scenes' settings.
    r.add<TrignometricScale>("TrignometricScale")
        .field("ScaleLimit", &TrignometricScale::ScaleLimit)
        .field("ScaleFrequency", &TrignometricScale::ScaleFrequency)
        .field("FinalScale", &TrignometricScale::FinalScale)
        .field("StartRotation", &TrignometricScale::StartRotation);
    r.add<TrignometricTanMovement>("TrignometricTanMovement")
        .field("Distance", &TrignometricTanMovement::Distance)
        .field("MovementFrequency", &TrignometricTanMovement::MovementFrequency)
        .field("Moveposition", &TrignometricTanMovement::Moveposition)
        .field("startPosition", &TrignometricTanMovement::startPosition)
        .field("circular", &TrignometricTanMovement::circular);
}
