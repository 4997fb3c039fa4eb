#pragma once
// A hint line: the polyline on this object runs through the world positions of its children, in
// child order, redrawn every frame so that moving points move the line.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class PolylineView;
class Registry;
}  // namespace eng

class HintScript : public eng::Component {
  public:
    eng::Ref<eng::PolylineView> line;

    void onStart() override;
    // Late, so that points moved in this frame's steps are drawn where they are now.
    void onLateFrame() override;

  private:
    void Redraw();
};

void registerHintScript(eng::Registry& registry);
