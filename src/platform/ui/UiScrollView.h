#pragma once
// A vertically scrolling viewport: its own rectangle shows a window onto a taller content child,
// clipping everything under it to that rectangle. Dragging the pointer on the view, the mouse
// wheel over it, or an attached scrollbar move the content; it stops at both ends and does not
// move at all when the content fits.
#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/ui/UiSelectable.h"

namespace eng {

class Registry;
class UiRect;
class UiScrollbar;

class UiScrollView : public UiSelectable {
  public:
    UiScrollView();

    /// The scrolled rectangle, a child of the view. The view sets its vertical place and, when
    /// it carries a label, its height (the wrapped text's); its horizontal layout stays its own.
    Ref<UiRect> content;
    /// Its size shows viewport / content; its value follows the view and moves it.
    Ref<UiScrollbar> scrollbar;
    /// Canvas units per mouse wheel notch.
    float wheelStep = 120.0f;

    /// How far the content is moved up, in canvas units: 0 at the top, maxOffset() at the end.
    float offset() const { return offset_; }
    /// Clamped to 0..maxOffset().
    void setOffset(float o);
    float maxOffset() const;
    /// 0 at the top, 1 at the bottom (0 when the content fits).
    float fraction() const;
    void setFraction(float f);
    void scrollToTop() { setOffset(0.0f); }
    float contentHeight() const { return contentHeight_; }
    float viewportHeight() const { return viewportHeight_; }

    /// Measures the content, clamps the offset, places the content and updates the scrollbar.
    /// Runs each late frame and before every move.
    void refresh();

    void onPointerPress(glm::vec2 world) override;
    void onPointerDrag(glm::vec2 world) override;
    bool onPointerWheel(float notches) override;
    void onEnable() override;
    void onLateFrame() override { refresh(); }

  private:
    friend void registerUiTypes(Registry&);
    float pointerY(glm::vec2 world) const;
    void placeContent(UiRect& c);
    void syncScrollbar();
    void followScrollbar(float value);

    float offset_ = 0.0f;
    float contentHeight_ = 0.0f;
    float viewportHeight_ = 0.0f;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;
    bool writingBar_ = false;
    bool reportedContent_ = false;
    Ref<UiScrollbar> listenedBar_;
};

}  // namespace eng
