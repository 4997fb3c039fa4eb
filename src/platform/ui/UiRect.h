#pragma once
// The rectangle node of a UI element: where it sits inside its parent's rectangle.
// The rectangle is set by anchors (fractions of the parent rectangle) and offsets (the distances
// of its lower-left and upper-right corners from their anchors, in canvas units). The pivot is
// the point of the element that its anchored position places and that rotation and scale use.
#include <array>
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/Component.h"

namespace eng {

class Registry;

/// An axis-aligned box given by its corners.
struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool operator==(const UiBox&) const = default;
};

class UiRect : public Component {
  public:
    glm::vec2 anchorMin() const;
    void setAnchorMin(glm::vec2 a);
    glm::vec2 anchorMax() const;
    void setAnchorMax(glm::vec2 a);
    /// Changing the pivot keeps the rectangle where it is (its anchored position follows).
    glm::vec2 pivot() const;
    void setPivot(glm::vec2 p);
    glm::vec2 offsetMin() const;
    void setOffsetMin(glm::vec2 o);
    glm::vec2 offsetMax() const;
    void setOffsetMax(glm::vec2 o);
    /// The pivot's distance from the pivot-weighted point between the anchors.
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(glm::vec2 p);
    /// How much larger the rectangle is than the span between its anchors (its size when both
    /// anchors coincide). Setting it keeps the pivot in place.
    glm::vec2 size() const;
    void setSize(glm::vec2 s);

    /// The rectangle in its own space: the pivot at the origin.
    UiBox rect() const;
    /// The rectangle in the parent's space (origin at the parent's pivot).
    UiBox rectInParent() const;
    /// The parent element's own rectangle; a zero box at the origin for a root (canvas) rect.
    UiBox parentRect() const;
    /// The rect of the parent object, or nullptr when this is a root of a UI layout.
    UiRect* parentUiRect() const;
    /// Corners (lower left, upper left, upper right, lower right) in world space: screen pixels
    /// for screen canvases. Valid after the layout pass of this frame.
    std::array<glm::vec3, 4> worldCorners() const;

    /// Writes the object's local position from the layout, for this element and its subtree.
    /// A move of the object made by other code since the last write is taken into the offsets
    /// first, so moving a UI object by its node also moves its rectangle.
    void place();

    /// File loaders: applied once the whole file is read, so that they use the final pivot.
    void loadAnchoredPosition(glm::vec2 p) { pendingPosition_ = p; }
    void loadSize(glm::vec2 s) { pendingSize_ = s; }

    /// Used by a screen canvas for its own rect: the canvas places its object itself, and the
    /// rect becomes `size` around the pivot.
    void driveAsCanvas(glm::vec2 size);

    void onCreate() override { settle(); }

  private:
    friend void registerUiTypes(Registry&);
    void settle() const;
    void placeSelf();

    mutable glm::vec2 anchorMin_{0.5f};
    mutable glm::vec2 anchorMax_{0.5f};
    mutable glm::vec2 pivot_{0.5f};
    mutable glm::vec2 offsetMin_{-50.0f};
    mutable glm::vec2 offsetMax_{50.0f};
    mutable std::optional<glm::vec2> pendingPosition_;
    mutable std::optional<glm::vec2> pendingSize_;
    mutable std::optional<glm::vec2> written_;
    bool drivenByCanvas_ = false;
};

}  // namespace eng
