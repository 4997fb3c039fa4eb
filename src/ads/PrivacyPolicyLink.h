#pragma once
// The main menu's privacy-policy button: asks the host to open its privacy-policy screen and says
// so; when no host can (none installed, or the call fails), says that instead and opens the
// game's own privacy list, so that the player always reaches a privacy text.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class PrivacyPolicyLink : public eng::Component {
  public:
    /// Bound to the button.
    void Open();
};

void registerPrivacyPolicyLink(eng::Registry& registry);
