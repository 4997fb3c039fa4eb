/*
 * Lays out UI rectangles, moves an element to the pointer, lists the toggles that are on and reads
 * image sizes. The four corner setters share one path: placementOf takes a snapshot of the
 * rectangle, the setter works out where the pivot must go for the wanted corner, and placePivot
 * writes that as the local position. SetAnchorToCorners and SetRectSize change anchors and offsets
 * instead.
 */
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiToggle.h"
#include "util/Methods.h"

namespace {

// Width and height of the element's rectangle, and its local z, which corner placement keeps.
struct Placement {
    // A reference, so a Placement must not outlive its object; each setter uses its own within a
    // single call.
    eng::Object& object;
    glm::vec2 pivot;
    glm::vec2 size;
    float z;
};

Placement placementOf(eng::UiRect& r) {
    return {r.object(), r.pivot(), r.rect().size(), r.object().localPosition().z};
}

// Takes the pivot's position, not the corner's, since an element's local position is that of its
// pivot.
void placePivot(const Placement& p, glm::vec2 at) {
    p.object.setLocalPosition({at.x, at.y, p.z});
}

}  // namespace

// ---- UI rectangles -------------------------------------------------------------------------

void Methods::SetAnchorToCorners(eng::UiRect* Rect) {
    eng::UiRect& r = Require(Rect, "UI rectangle");
    eng::Object& o = r.object();
    if (!o.parent())
        throw eng::MissingObjectError("SetAnchorToCorners: \"" + o.path() + "\" has no parent");
    eng::UiRect& parent = Require(r.parentUiRect(), "UI rectangle of the parent");
    eng::UiBox box = parent.rect();
    float w = box.width();
    float h = box.height();
    // Both sizes are divisors below; if either is zero the rectangle stays untouched and the error
    // lines are logged instead.
    if (w != 0.0f && h != 0.0f) {
        glm::vec2 offMin = r.offsetMin();
        glm::vec2 offMax = r.offsetMax();
        // Dividing by the parent's size turns an offset into the fraction that anchors are
        // measured in: 20 in a parent 200 wide moves the anchor by 0.1. Anchors and offsets are
        // all read before the first setter runs, so no setter can alter the inputs.
        glm::vec2 newMin = r.anchorMin() + glm::vec2(offMin.x / w, offMin.y / h);
        glm::vec2 newMax = r.anchorMax() + glm::vec2(offMax.x / w, offMax.y / h);
        r.setAnchorMin(newMin);
        r.setAnchorMax(newMax);
        // The anchors now sit on the corners, so zero offsets leave the rectangle where it was.
        r.setOffsetMax(glm::vec2(0.0f));
        r.setOffsetMin(glm::vec2(0.0f));
        return;
    }
    // The lines name the node being anchored, not the parent whose size is zero.
    if (w == 0.0f) o.engine().log().error(o.name() + " has 0 width.");
    // Tested separately from the width, so a parent with neither logs both lines.
    if (h == 0.0f) o.engine().log().error(o.name() + " has 0 height.");
}

void Methods::SetRectSize(eng::UiRect* trans, glm::vec2 newSize) {
    eng::UiRect& r = Require(trans, "UI rectangle");
    glm::vec2 pivot = r.pivot();
    glm::vec2 d = newSize - r.rect().size();
    // The growth is shared out by the pivot, which therefore stays in place: 40 more width with
    // pivot.x 0.25 moves the left edge 10 to the left and the right edge 30 to the right.
    r.setOffsetMin(r.offsetMin() - d * pivot);
    r.setOffsetMax(r.offsetMax() + d * (1.0f - pivot));
}

void Methods::SetBottomLeftPosition(eng::UiRect* trans, glm::vec2 newPos) {
    Placement p = placementOf(Require(trans, "UI rectangle"));
    // The pivot lies pivot * size in from the bottom-left corner: with width 100 and pivot.x 0.5,
    // a corner at x = 10 puts it at 60. The size is taken without the element's own scale or
    // rotation, so the corner setters presume neither.
    placePivot(p, {newPos.x + p.pivot.x * p.size.x, newPos.y + p.pivot.y * p.size.y});
}

void Methods::SetTopLeftPosition(eng::UiRect* trans, glm::vec2 newPos) {
    Placement p = placementOf(Require(trans, "UI rectangle"));
    // From the top edge the pivot is (1 - pivot.y) of the height down: top 200, height 50 and
    // pivot.y 0.5 give 175.
    placePivot(p, {newPos.x + p.pivot.x * p.size.x, newPos.y - (1.0f - p.pivot.y) * p.size.y});
}

void Methods::SetBottomRightPosition(eng::UiRect* trans, glm::vec2 newPos) {
    Placement p = placementOf(Require(trans, "UI rectangle"));
    placePivot(p, {newPos.x - (1.0f - p.pivot.x) * p.size.x, newPos.y + p.pivot.y * p.size.y});
}

void Methods::SetRightTopPosition(eng::UiRect* trans, glm::vec2 newPos) {
    Placement p = placementOf(Require(trans, "UI rectangle"));
    // Both distances run back from the far edges, so a pivot of (1, 1) lands on newPos itself.
    placePivot(
        p, {newPos.x - (1.0f - p.pivot.x) * p.size.x, newPos.y - (1.0f - p.pivot.y) * p.size.y});
}

// ---- Pointer, toggles and textures ---------------------------------------------------------

void Methods::FollowMousePosition(eng::UiRect* trans, eng::UiCanvas* canv) {
    eng::Object& o = Require(trans, "UI rectangle").object();
    eng::UiCanvas& canvas = Require(canv, "canvas");
    glm::vec2 pointer = o.engine().input().pointerPosition();
    switch (canvas.mode) {
        case eng::UiCanvasMode::ScreenOverlay:
            // An overlay canvas takes the pointer's pixels directly as world coordinates, with
            // depth 0.
            o.setPosition({pointer.x, pointer.y, 0.0f});
            break;
        case eng::UiCanvasMode::Camera: {
            // A camera canvas is laid out in screen pixels facing the viewer, so the pointer
            // meets its plane at the canvas's own depth. A canvas scaled to nothing has no
            // local space to convert into: its origin stands in.
            eng::Object& c = canvas.object();
            glm::vec3 scale = c.lossyScale();
            glm::vec3 local(0.0f);
            if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
                local = c.inverseTransformPoint({pointer.x, pointer.y, c.position().z});
            // Replacing the local z with 0 puts the element in the canvas plane, whichever way the
            // canvas is turned.
            o.setPosition(c.transformPoint({local.x, local.y, 0.0f}));
            break;
        }
        // On a world canvas the element stays where it is.
        case eng::UiCanvasMode::World:
            break;
    }
}

std::vector<eng::UiToggle*> Methods::GetOnToggles(eng::UiToggleGroup* toggleGroup) {
    // The result holds plain pointers and owns no toggle; it is empty when none is on.
    std::vector<eng::UiToggle*> out;
    for (eng::UiToggle* t : Require(toggleGroup, "toggle group").activeToggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

glm::vec2 Methods::GetSize(const eng::Texture* texture) {
    const eng::Texture& t = Require(texture, "texture");
    return {static_cast<float>(t.width()), static_cast<float>(t.height())};
}

glm::vec2 Methods::GetSize(const eng::Image* texture) {
    const eng::Image& t = Require(texture, "texture");
    return {static_cast<float>(t.width), static_cast<float>(t.height)};
}
