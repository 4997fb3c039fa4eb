#pragma once
// The base of the UI elements the pointer works (button, toggle, scrollbar): clickability, the
// look of its target graphic when pressed or not clickable, and the hooks the event system calls.
#include <glm/glm.hpp>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {

class Registry;
class UiElement;

class UiSelectable : public Component {
  public:
    /// The graphic that shows the state; empty: the image or label on the same object.
    Ref<UiElement> targetGraphic;
    /// Tints multiply the target graphic's colour.
    Color normalTint = Color::white();
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    /// A selectable that is not clickable cannot be pressed, selected or clicked.
    bool clickable() const { return clickable_; }
    void setClickable(bool c);
    /// Pressed look: set by the event system while the pointer holds it down over it.
    bool pressedLook() const { return pressedLook_; }
    void setPressedLook(bool p);
    /// The graphic the tints go to (the field, or the element on this object).
    UiElement* graphic() const;

    // Event system hooks (main thread, frame phase 1).
    /// A press and a release on this element while it is clickable.
    virtual void onClick() {}
    /// The pointer moved while it holds this element down; `world` is the pointer in the
    /// canvas's world space (screen pixels on a screen canvas).
    virtual void onPointerDrag(glm::vec2 /*world*/) {}
    /// The pointer went down on this element.
    virtual void onPointerPress(glm::vec2 /*world*/) {}
    /// The mouse wheel turned over this element or one under it (notches, positive away from
    /// the user); true when it was used, so that the selectables above it do not get it.
    virtual bool onPointerWheel(float /*notches*/) { return false; }

    void onEnable() override { applyTint(); }
    void onDisable() override;

  protected:
    void applyTint();

  private:
    friend void registerUiTypes(Registry&);
    bool clickable_ = true;
    bool pressedLook_ = false;
};

}  // namespace eng
