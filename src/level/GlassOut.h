#pragma once
// The glass outline: at the level start it gives the glass walls the water material and puts
// the beaker picture in place; a counted particle that spills out falls at full gravity again.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class GlassOut : public eng::Component {
  public:
    void onStart() override;
    void onTriggerEnter(eng::Collider2D& other) override;
};

void registerGlassOut(eng::Registry& registry);
