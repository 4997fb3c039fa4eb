/*
 * Sizes a UI layout to the screen. A canvas joins the event system at its creation; that system
 * then calls layout() before ray casts and draws, which scales a root screen canvas and places the
 * rectangles under it.
 */
#include "platform/ui/UiCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiRect.h"

namespace eng {

float UiCanvas::scaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // A size not yet known, or an empty reference, scales by 1; the logarithms below need positive
    // ratios.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    float m = std::clamp(match, 0.0f, 1.0f);
    // A blend of logarithms: a screen twice as wide and half as tall scales by 1, not by 1.25.
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    // For 2160x1920 on a 1080x1920 reference, lw is 1 and lh is 0, so match 0.5 gives 2^0.5, about
    // 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

float UiCanvas::scaleFactor() const {
    if (!isScreenSpace()) return 1.0f;
    const Screen& s = engine().screen();
    if (expand && s.width > 0 && s.height > 0 && referenceSize.x > 0 && referenceSize.y > 0)
        return std::min(float(s.width) / referenceSize.x, float(s.height) / referenceSize.y);
    return scaleFor({float(s.width), float(s.height)}, referenceSize, match);
}

bool UiCanvas::isRoot() const {
    for (Object* p = object().parent(); p; p = p->parent())
        if (p->get<UiCanvas>()) return false;
    return true;
}

void UiCanvas::onCreate() {
    UiEvents::of(engine()).join(*this);
    // layout() does nothing without a rect, so one is added when missing.
    if (!object().get<UiRect>()) object().add<UiRect>();
}

void UiCanvas::layout() {
    UiRect* r = object().get<UiRect>();
    if (!r) return;
    if (isScreenSpace() && isRoot()) {
        const Screen& s = engine().screen();
        float k = scaleFactor();
        glm::vec2 screen(float(s.width), float(s.height));
        glm::vec2 p = r->pivot();
        object().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        object().setLocalScale({k, k, 1.0f});
        // The node sits at the pivot's place on the screen: pivot (0.5, 0.5) on 1080x1920 puts it
        // at (540, 960).
        object().setPosition({screen.x * p.x, screen.y * p.y, 0.0f});
        r->driveAsCanvas(screen / k);
    }
    // World and nested canvases come straight here and keep their own transform.
    r->place();
}

}  // namespace eng
