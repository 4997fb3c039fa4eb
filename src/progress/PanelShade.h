#pragma once
// Keeps a shade (a full-screen element drawn under a panel) shown exactly while its panel is, so
// that nothing beneath an open panel can be pressed. For panels whose own children are fixed by
// their users (the level-complete panel's first children are its stars) and so cannot hold the
// shade themselves.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
}

class PanelShade : public eng::Component {
  public:
    eng::Ref<eng::Object> shade;

    void onEnable() override;
    void onDisable() override;
};

void registerPanelShade(eng::Registry& registry);
