#include "progress/LockBadge.h"

#include "platform/core/Registry.h"
#include "platform/ui/UiButton.h"

void LockBadge::onStart() {
    // Started after the tile's own set-up, which decides whether it is locked.
    const eng::Object* tile = object().parent();
    const auto* button = tile ? tile->get<eng::UiButton>() : nullptr;
    object().setActive(button && !button->clickable());
}

void registerLockBadge(eng::Registry& registry) {
    registry.add<LockBadge>("LockBadge");
}
