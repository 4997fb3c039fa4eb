#pragma once
// A bar with a handle: value (0..1, the handle's place) and size (0..1, the handle's share).
// Pressing or dragging along the bar moves the handle's centre to the pointer.
#include <functional>
#include <vector>

#include "platform/ui/UiSelectable.h"

namespace eng {

class UiRect;

enum class UiDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiScrollbar : public UiSelectable {
  public:
    /// The handle's rectangle, a child of the bar; its anchors follow value and size.
    Ref<UiRect> handle;
    UiDirection direction = UiDirection::LeftToRight;

    float value() const { return value_; }
    /// Clamped to 0..1; listeners run when it changes.
    void setValue(float v);
    float size() const { return size_; }
    /// Clamped to 0..1.
    void setSize(float s);
    void addValueListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllValueListeners() { listeners_.clear(); }

    /// Places the handle from value and size.
    void updateHandle();

    void onEnable() override;
    void onPointerPress(glm::vec2 world) override { onPointerDrag(world); }
    void onPointerDrag(glm::vec2 world) override;

  private:
    float value_ = 0.0f;
    float size_ = 0.2f;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace eng
