#pragma once
// Keeps its object only in OPPO builds: before its first frame it asks the ad facade for the
// store of the build and hides its object on every other store.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Object;
class Registry;
}  // namespace eng

class plat : public eng::Component {
  public:
    void onStart() override;

  private:
    eng::Ref<eng::Object> ownObject;
};

void registerPlat(eng::Registry& registry);
