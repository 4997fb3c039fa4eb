/*
 * Holds how much of a picture is shown and cuts a rectangle down to that share for linear fills.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>

namespace eng {

void UiImage::setFillAmount(float a) {
    fillAmount_ = std::clamp(a, 0.0f, 1.0f);
}

UiBox UiImage::filledPart(const UiBox& r) const {
    UiBox out = r;
    if (fill == UiFill::Horizontal) {
        // A box from x 0 to 200 at amount 0.25 keeps 0 to 50 from origin 0, or 150 to 200 from
        // origin 1.
        float w = r.width() * fillAmount_;
        if (fillOrigin == 1)
            out.min.x = r.max.x - w;
        else
            out.max.x = r.min.x + w;
    } else if (fill == UiFill::Vertical) {
        float h = r.height() * fillAmount_;
        if (fillOrigin == 1)
            out.min.y = r.max.y - h;
        else
            out.max.y = r.min.y + h;
    }
    return out;
}

}  // namespace eng
