#pragma once
// A loading image tinted by the store of the build: hideColor on MI, showColor elsewhere.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class HideLoadingImage : public eng::Component {
  public:
    eng::Color hideColor{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Color showColor{1.0f, 1.0f, 1.0f, 1.0f};

    void onStart() override;
};

void registerHideLoadingImage(eng::Registry& registry);
