#pragma once
// A picture in a UI rectangle, optionally shown in part (progress bars, ink meters, dials).
#include <string>
#include <vector>

#include "platform/ui/UiElement.h"
#include "platform/ui/UiRect.h"

namespace eng {

enum class UiFill { None, Horizontal, Vertical, Radial };

class UiImage : public UiElement {
  public:
    /// A picture file under the assets folder (SVG or PNG); empty fills the rectangle with the
    /// colour.
    std::string sprite;
    UiFill fill = UiFill::None;
    /// Horizontal: 0 grows from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
    /// the top. Radial: the sweep starts at 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// Rounded corners in canvas units (panels); 0 for square.
    float cornerRadius = 0.0f;

    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void setFillAmount(float a);
    const std::string& spriteFile() const { return sprite; }
    void setSprite(std::string file) { sprite = std::move(file); }

    /// The part of `r` a linear fill shows (the whole of r for no fill or a radial one).
    UiBox filledPart(const UiBox& r) const;

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng
