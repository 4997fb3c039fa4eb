#pragma once
// The level title inside a level scene: "关卡 " and the level's number, taken from the scene name.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class LevelTextSet : public eng::Component {
  public:
    void onStart() override;
};

void registerLevelTextSet(eng::Registry& registry);
