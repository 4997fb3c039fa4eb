/*
 * Finds which UI elements lie under the pointer and turns input into presses, drags, clicks and
 * wheel steps. Canvases register themselves in creation order; from them comes a draw order that
 * drawing follows forwards and hit testing backwards. Each input pass lays out once, then handles
 * press and release, hover, wheel and drag on that layout. The selected, pressed and hovered
 * elements are kept between frames and dropped when their component is destroyed.
 */
#include "platform/ui/UiEvents.h"

#include <algorithm>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSelectable.h"

namespace eng {

namespace {
// World canvases lie lowest, then camera canvases, then overlays. This rank outweighs sortOrder,
// so an overlay of order 0 covers a camera canvas of order 100.
int modeRank(UiCanvasMode m) {
    switch (m) {
        case UiCanvasMode::World:
            return 0;
        case UiCanvasMode::Camera:
            return 1;
        case UiCanvasMode::ScreenOverlay:
            return 2;
    }
    return 2;
}
}  // namespace

UiEvents& UiEvents::of(Engine& engine) {
    if (UiEvents* s = engine.findService<UiEvents>()) return *s;
    return engine.addService(std::make_unique<UiEvents>(engine));
}

void UiEvents::join(UiCanvas& canvas) {
    for (const Joined& j : canvases_)
        if (j.canvas == &canvas) return;
    const std::uint64_t creation = canvas.creationOrder();
    // Inserts in sorted place, because canvases may join in another order than their creation
    // numbers: 5 joining 3 and 8 goes between them.
    auto at = std::upper_bound(canvases_.begin(), canvases_.end(), creation,
                               [](std::uint64_t k, const Joined& j) { return k < j.creation; });
    canvases_.insert(at, {creation, &canvas});
}

std::vector<UiCanvas*> UiEvents::canvasesInDrawOrder() const {
    std::vector<UiCanvas*> out;
    for (const Joined& j : canvases_) {
        UiCanvas* c = j.canvas;
        // Nested canvases are left out since their elements are collected with the root's; listing
        // them would draw and hit those twice.
        if (!c->object().destroyRequested() && c->isActiveAndEnabled() && c->isRoot())
            out.push_back(c);
    }
    // The stable sort leaves canvases of equal mode and order in creation order, so the newer one
    // is on top.
    std::stable_sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
        if (modeRank(a->mode) != modeRank(b->mode)) return modeRank(a->mode) < modeRank(b->mode);
        return a->sortOrder < b->sortOrder;
    });
    return out;
}

void UiEvents::layout() {
    for (UiCanvas* c : canvasesInDrawOrder())
        c->layout();
}

std::vector<UiHit> UiEvents::raycast(glm::vec2 screen) {
    layout();
    return hitTest(screen);
}

// Relies on rectangles already laid out. Canvases and their elements are walked from last drawn to
// first, which puts the topmost hit at the front; selectableAt() and the hover depend on that.
std::vector<UiHit> UiEvents::hitTest(glm::vec2 screen) const {
    std::vector<UiHit> hits;
    auto canvases = canvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        UiCanvas* canvas = *it;
        glm::vec3 world(screen, 0.0f);
        if (!canvas->isScreenSpace()) {
            if (!view_.screenToWorld) continue;
            world = view_.screenToWorld(screen);
        }
        std::vector<UiElement*> elements;
        canvas->object().collectInChildren(elements);
        for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
            UiElement* el = *e;
            if (!el->raycastTarget || !el->isActiveAndEnabled()) continue;
            UiRect* r = el->uiRect();
            if (!r) continue;
            // The point is taken into the element's own space, so the test against its local rect
            // holds for scaled and rotated elements as well.
            glm::vec3 local = el->object().inverseTransformPoint(world);
            if (r->rect().contains(glm::vec2(local)) && !clippedAway(*el, world))
                hits.push_back({el, canvas, world});
        }
    }
    return hits;
}

// Every enabled scroll view above the element must contain the point; being outside one of them is
// enough to hide it.
bool UiEvents::clippedAway(const UiElement& e, glm::vec3 world) {
    for (Object* o = e.object().parent(); o; o = o->parent()) {
        UiScrollView* v = o->get<UiScrollView>();
        UiRect* r = v && v->isActiveAndEnabled() ? o->get<UiRect>() : nullptr;
        if (r && !r->rect().contains(glm::vec2(o->inverseTransformPoint(world)))) return true;
    }
    return false;
}

void UiEvents::setSelected(UiSelectable* s) {
    selected_ = Ref<UiSelectable>(s);
}

bool UiEvents::pointerOverUi() {
    return !raycast(engine_.input().pointerPosition()).empty();
}

// Only the front hit counts: if nothing from it upwards holds an active selectable, the result is
// null even when a button lies beneath. An unclickable selectable is still returned, and the
// callers decide what to do with it.
UiSelectable* UiEvents::selectableAt(const std::vector<UiHit>& hits) const {
    if (hits.empty()) return nullptr;
    // The topmost element takes the event; it goes to the nearest selectable holding it.
    for (Object* o = &hits.front().element->object(); o; o = o->parent())
        for (UiSelectable* s : o->getAll<UiSelectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

void UiEvents::press(glm::vec2 screen) {
    auto hits = hitTest(screen);
    UiSelectable* s = selectableAt(hits);
    // An unclickable selectable swallows the press: nothing behind it is tried, and the selection
    // is emptied.
    if (s && !s->clickable()) s = nullptr;
    selected_ = Ref<UiSelectable>(s);
    pressed_ = Ref<UiSelectable>(s);
    if (s) {
        s->setPressedLook(true);
        // The hit list cannot be empty here, because s was found through its first entry.
        glm::vec3 w = hits.front().world;
        engine_.guarded(*s, "pointer press", [&] { s->onPointerPress(glm::vec2(w)); });
    }
}

void UiEvents::release(glm::vec2 screen) {
    UiSelectable* s = pressed_.get();
    // Cleared before anything else, so no way out of this method leaves a selectable pressed.
    pressed_.reset();
    if (!s) return;
    s->setPressedLook(false);
    auto hits = hitTest(screen);
    // A click needs the release over the same selectable that took the press; sliding off before
    // letting go cancels it.
    if (selectableAt(hits) != s || !s->clickable() || !s->isActiveAndEnabled()) return;
    engine_.guarded(*s, "click", [&] { s->onClick(); });
}

void UiEvents::wheel(const std::vector<UiHit>& hits, float notches) {
    if (hits.empty()) return;
    // Offered from the element under the pointer upwards: a wheel over a button in a scrolled
    // list still scrolls the list.
    for (Object* o = &hits.front().element->object(); o; o = o->parent())
        for (UiSelectable* s : o->getAll<UiSelectable>()) {
            // Unclickable selectables are passed over here, unlike in a press, so the wheel can
            // still reach a scroll view further up.
            if (!s->isActiveAndEnabled() || !s->clickable()) continue;
            bool used = false;
            engine_.guarded(*s, "pointer wheel", [&] { used = s->onPointerWheel(notches); });
            if (used) return;
        }
}

void UiEvents::onInput() {
    layout();
    const Input& in = engine_.input();
    glm::vec2 p = in.pointerPosition();
    // A release and a new press in one frame: the release came first when the pointer is held.
    bool releaseFirst = in.pointerUp() && in.pointerHeld();
    // Releasing after the new press would clear pressed_ and end the press that is still held.
    if (releaseFirst) release(p);
    // A press whose first moves came in the same frame goes to where it began.
    if (in.pointerDown()) press(in.pointerPressPosition());
    if (in.pointerUp() && !releaseFirst) release(p);

    // Tested again, since press and click handlers may have enabled, disabled or destroyed
    // elements.
    auto hits = hitTest(p);
    hovered_ = Ref<UiElement>(hits.empty() ? nullptr : hits.front().element);
    if (in.wheel() != 0.0f) wheel(hits, in.wheel());
    if (UiSelectable* s = pressed_.get(); s && in.pointerHeld()) {
        // The drag goes on when the pointer leaves the selectable; only the pressed look follows
        // whether it is over it.
        s->setPressedLook(selectableAt(hits) == s);
        glm::vec3 w(p, 0.0f);
        // Drags use the same space as presses: screen pixels on a screen canvas, world coordinates
        // on a world canvas.
        if (UiCanvas* c = s->object().getInParent<UiCanvas>(); c && !c->isScreenSpace())
            w = view_.screenToWorld ? view_.screenToWorld(p) : w;
        engine_.guarded(*s, "pointer drag", [&] { s->onPointerDrag(glm::vec2(w)); });
    }
}

void UiEvents::onComponentDestroyed(Component& c) {
    // canvases_ holds plain pointers, so a destroyed canvas must leave at once or the next layout
    // would use it.
    std::erase_if(canvases_, [&c](const Joined& j) { return j.canvas == &c; });
    if (selected_.get() == &c) selected_.reset();
    if (pressed_.get() == &c) pressed_.reset();
    if (hovered_.get() == &c) hovered_.reset();
}

UiBox UiEvents::screenBox(const UiRect& r) {
    auto corners = r.worldCorners();
    UiCanvas* canvas = r.object().getInParent<UiCanvas>();
    bool world = canvas && !canvas->isScreenSpace();
    // Starts inside out, so the first corner sets both ends. All four corners count because a
    // rotated rect needs a larger box: a 100 pixel square turned by 45 degrees gives about 141.
    UiBox box{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (const glm::vec3& c : corners) {
        // Corners of a screen canvas are pixels already. Those of a world canvas go through the
        // view, or keep their x and y when none is set.
        glm::vec2 s =
            world ? (view_.worldToScreen ? view_.worldToScreen(c) : glm::vec2(c)) : glm::vec2(c);
        box.min = glm::min(box.min, s);
        box.max = glm::max(box.max, s);
    }
    return box;
}

void UiEvents::click(std::string_view path) {
    layout();
    Object* o = engine_.find(path);
    UiRect* r = o ? o->get<UiRect>() : nullptr;
    if (!r)
        throw MissingObjectError("click: no active UI element at \"" + std::string(path) + "\"");
    glm::vec2 centre = screenBox(*r).centre();
    // Goes through the input like a real pointer, so the normal hit test applies: an element
    // covering the centre takes the click instead.
    engine_.input().feedPointerDown(centre);
    engine_.input().feedPointerUp();
}

}  // namespace eng
