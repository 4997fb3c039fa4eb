#pragma once
// The level title inside a level scene: "关卡 " and the level's number, taken from the scene name;
// a player's own level (a name that is no number) is titled by its name alone.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class LevelTextSet : public eng::Component {
  public:
    void onStart() override;
};

void registerLevelTextSet(eng::Registry& registry);
