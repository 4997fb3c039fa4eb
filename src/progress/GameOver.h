#pragma once
// The game-over panel: each time it is shown it logs and asks for an interstitial advertisement.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class GameOver : public eng::Component {
  public:
    void onEnable() override;
};

void registerGameOver(eng::Registry& registry);
