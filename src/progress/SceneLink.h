#pragma once
// A button handler that opens one scene by name (the main menu's play button, until the
// navigation handlers take it over).
#include <string>

#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class SceneLink : public eng::Component {
  public:
    std::string sceneName = "LevelMenu";

    void Open();
};

void registerSceneLink(eng::Registry& registry);
