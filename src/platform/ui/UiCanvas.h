#pragma once
// The root of a UI layout. Screen canvases (overlay and camera) cover the whole screen and are
// laid out in canvas units scaled from a reference resolution, so a UI looks the same on any
// screen; their elements' world positions are screen pixels. A world canvas is an ordinary
// object in the world: its own rect gives its size and its node its place.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace eng {

enum class UiCanvasMode { ScreenOverlay = 0, Camera = 1, World = 2 };

class UiCanvas : public Component {
  public:
    UiCanvasMode mode = UiCanvasMode::ScreenOverlay;
    /// Higher draws later (on top) among canvases of the same mode.
    int sortOrder = 0;
    /// The screen the layout is authored for, in canvas units.
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    /// 0 scales by the width ratio, 1 by the height ratio, between them a geometric blend.
    float match = 0.5f;
    /// Instead of `match`: the largest scale at which the whole reference rectangle fits on the
    /// screen, so that a layout that fits the reference fits every shape (extra room goes to
    /// the sides on wide screens, above and below on tall ones).
    bool expand = false;

    /// Pixels per canvas unit for a screen of that size.
    static float scaleFor(glm::vec2 screen, glm::vec2 reference, float match);
    /// Pixels per canvas unit now (1 for a world canvas).
    float scaleFactor() const;
    bool isScreenSpace() const { return mode != UiCanvasMode::World; }
    /// A canvas under another canvas belongs to that one's layout and draw order.
    bool isRoot() const;
    /// Places the canvas over the screen (screen canvases) and lays out every element under it.
    void layout();

    void onCreate() override;
};

}  // namespace eng
