#pragma once
// The lock on a locked map tile: shown when the tile's button is not clickable as the map opens,
// so it changes with the tile's look (an unlock during the visit shows on the next visit).
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class LockBadge : public eng::Component {
  public:
    void onStart() override;
};

void registerLockBadge(eng::Registry& registry);
