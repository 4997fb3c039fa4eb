#pragma once
// The UI event system: pointer ray casts over the UI, the selected element, presses, drags and
// clicks. It runs in frame phase 1, right after the input latch and before any component step,
// so game code sees this frame's selection and clicks have already run.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

namespace eng {

class Painter;
class PaintHooks;
class UiCanvas;
class UiElement;
class UiSelectable;
enum class RenderPass;

/// One element under a screen point.
struct UiHit {
    UiElement* element = nullptr;
    UiCanvas* canvas = nullptr;
    /// The point in the canvas's world space (screen pixels on a screen canvas).
    glm::vec3 world{0.0f};
};

/// How world canvases meet the screen; set by whoever owns the camera. Without it world
/// canvases are neither hit nor drawn.
struct UiWorldView {
    std::function<glm::vec2(glm::vec3)> worldToScreen;
    std::function<glm::vec3(glm::vec2)> screenToWorld;
};

class UiEvents : public Service {
  public:
    explicit UiEvents(Engine& engine) : engine_(engine) {}
    /// The engine's event system, added on first use (a canvas's creation adds it too).
    static UiEvents& of(Engine& engine);

    /// Lays out every canvas for the current screen (done before every ray cast and draw).
    void layout();
    /// Root canvases that are active and enabled, in draw order (the last is on top).
    std::vector<UiCanvas*> canvasesInDrawOrder() const;
    /// A canvas joins at its creation and leaves when destroyed, so the frame's lookups never
    /// search every object.
    void join(UiCanvas& canvas);
    /// Every raycast target under a screen point, topmost first. Do not keep the pointers.
    std::vector<UiHit> raycast(glm::vec2 screen);
    /// Whether any raycast target is under the pointer now (a stroke must not start there).
    bool pointerOverUi();

    /// The element chosen by the last press on a clickable selectable; empty after a press on
    /// anything else.
    UiSelectable* selected() const { return selected_.get(); }
    void setSelected(UiSelectable* s);
    /// The topmost raycast target under the pointer at this frame's event pass.
    UiElement* hovered() const { return hovered_.get(); }

    /// The screen box (pixels) around an element's rectangle.
    UiBox screenBox(const UiRect& r);
    /// Queues a press and a release at the centre of the active UI element at `path` for the
    /// next frame. Throws MissingObjectError naming the path when there is no such element.
    void click(std::string_view path);

    void setWorldView(UiWorldView v) { view_ = std::move(v); }
    const UiWorldView& worldView() const { return view_; }

    /// Draws the canvases of a pass: world and camera canvases in the world pass, overlays in
    /// the overlay pass.
    void draw(Painter& painter, RenderPass pass);
    /// Registers the UI's draw hooks; they live as long as the engine.
    void connect(PaintHooks& hooks);
    /// The painter of the connected renderer, for measuring text; nullptr before connect.
    Painter* textPainter() const;

    void onInput() override;
    void onComponentDestroyed(Component& c) override;

  private:
    /// raycast() without the layout pass (the caller has just laid out).
    std::vector<UiHit> hitTest(glm::vec2 screen) const;
    UiSelectable* selectableAt(const std::vector<UiHit>& hits) const;
    void press(glm::vec2 screen);
    void release(glm::vec2 screen);
    void wheel(const std::vector<UiHit>& hits, float notches);
    /// Whether a scroll view above the element hides the point (world space of its canvas).
    static bool clippedAway(const UiElement& e, glm::vec3 world);
    void drawCanvas(Painter& painter, UiCanvas& canvas);

    Engine& engine_;
    struct Joined {
        std::uint64_t creation;  // object serial, then place among the object's components
        UiCanvas* canvas;
    };
    std::vector<Joined> canvases_;  // in creation order
    Ref<UiSelectable> selected_;
    Ref<UiSelectable> pressed_;
    Ref<UiElement> hovered_;
    UiWorldView view_;
    PaintHooks* hooks_ = nullptr;
};

}  // namespace eng
