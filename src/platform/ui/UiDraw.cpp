// Drawing of the UI through the backend-neutral painter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/Painter.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiScrollView.h"

namespace eng {

namespace {

RectF toRect(const UiBox& b) {
    return RectF::fromMinMax(b.min, b.max);
}

// Degrees run anticlockwise from the right with y up, so 270 is the bottom. The clamp keeps an
// origin outside 0..3 from reading past the table.
float radialStart(int origin) {
    static const float kStarts[] = {270.0f, 0.0f, 90.0f, 180.0f};
    return kStarts[std::clamp(origin, 0, 3)];
}

// A pie slice over the box, as triangles, for a radial fill of a plain colour.
std::vector<glm::vec2> radialTriangles(const UiBox& b, float amount, float startDeg,
                                       bool clockwise) {
    std::vector<glm::vec2> tris;
    const int kSteps = 48;
    // A full sweep takes 48 steps of 7.5 degrees, so the sixth step from the middle of a square's
    // side lands on its corner. A quarter takes 12, and the smallest sliver still gets one.
    int steps = std::max(1, static_cast<int>(std::ceil(kSteps * amount)));
    glm::vec2 c = b.centre(), half = b.size() * 0.5f;
    auto at = [&](float deg) {
        float r = glm::radians(deg);
        glm::vec2 d(std::cos(r), std::sin(r));
        // Out to the box edge, so the full sweep covers the whole box.
        float k = std::min(std::abs(d.x) > 1e-6f ? 1.0f / std::abs(d.x) : 1e6f,
                           std::abs(d.y) > 1e-6f ? 1.0f / std::abs(d.y) : 1e6f);
        return c + d * k * half;
    };
    // Angles grow anticlockwise, so a clockwise sweep is negative: a clockwise quarter from the
    // top runs from 90 to 0 degrees.
    float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
    // Three points per step, starting with the centre, so each triangle stands alone and
    // neighbours share an edge.
    for (int i = 0; i < steps; ++i) {
        tris.push_back(c);
        tris.push_back(at(startDeg + sweep * i / steps));
        tris.push_back(at(startDeg + sweep * (i + 1) / steps));
    }
    return tris;
}

void drawImage(Painter& p, const UiImage& img, const UiBox& box, float pixelsPerUnit) {
    Color col = img.renderedColor();
    // The fill amount counts only when a fill is set; an image without one is drawn whole even if
    // its amount is 0.
    if (col.a <= 0.0f || (img.fillAmount() <= 0.0f && img.fill != UiFill::None)) return;
    if (!img.sprite.empty()) {
        auto tex = p.loadTexture(img.sprite);
        if (img.fill == UiFill::None) {
            TextureDraw how;
            how.tint = col;
            p.drawTexture(*tex, toRect(box), how);
            return;
        }
        ImageFill f;
        f.amount = img.fillAmount();
        f.method = img.fill == UiFill::Horizontal ? FillMethod::Horizontal
                   : img.fill == UiFill::Vertical ? FillMethod::Vertical
                                                  : FillMethod::Radial;
        f.reversed = img.fillOrigin == 1;
        // The same table serves the plain-colour sweep below, so an origin means the same side
        // with or without a sprite.
        f.radialStartDeg = radialStart(img.fillOrigin);
        f.clockwise = img.fillClockwise;
        p.drawTextureFilled(*tex, toRect(box), col, f);
        return;
    }
    // A radial fill of plain colour is built from triangles and ignores the corner radius.
    if (img.fill == UiFill::Radial) {
        auto tris =
            radialTriangles(box, img.fillAmount(), radialStart(img.fillOrigin), img.fillClockwise);
        p.fillTriangles(tris, col);
        return;
    }
    // Without a fill this is the whole box, so unfilled and linearly filled panels share the code
    // below. The radius is in canvas units: 8 at 2 pixels per unit rounds by 16 pixels.
    UiBox part = img.filledPart(box);
    if (img.cornerRadius > 0.0f)
        p.fillRoundedRect(toRect(part), img.cornerRadius * pixelsPerUnit, col);
    else
        p.fillRect(toRect(part), col);
}

void drawLabel(Painter& p, const UiLabel& label, const UiBox& box, float pixelsPerUnit) {
    if (label.renderedColor().a <= 0.0f || label.text.empty()) return;
    TextStyle style = label.textStyle(pixelsPerUnit);
    RectF r = toRect(box);
    // A reference into the label's own cache, valid until the label is asked for lines with other
    // inputs.
    const UiWrappedText& lines = label.lines(p, style, r.w);
    // Closing punctuation kept at a line's end may pass the box: widen the box on the side
    // the lines grow towards, so the mark is not clipped and the alignment stays.
    float over = lines.overhang;
    // With an overhang of 6 on a 200 pixel box, each alignment ends up 206 wide: left keeps its x,
    // right moves x back by 6, centre by 3.
    if (style.alignH == TextAlignH::Left) r.w += over;
    if (style.alignH == TextAlignH::Right) r = {r.x - over, r.y, r.w + over, r.h};
    if (style.alignH == TextAlignH::Center) r = {r.x - over * 0.5f, r.y, r.w + over, r.h};
    p.drawText(style, lines.joined(), r);
}

}  // namespace

void UiEvents::drawCanvas(Painter& painter, UiCanvas& canvas) {
    if (!canvas.isScreenSpace() && !view_.worldToScreen) return;
    std::vector<UiElement*> elements;
    canvas.object().collectInChildren(elements);
    // Later elements cover earlier ones. hitTest() walks the same list backwards, so the element
    // drawn on top is also the first one hit; a change of order here must be made there too.
    for (UiElement* e : elements) {
        if (!e->isActiveAndEnabled()) continue;
        UiRect* r = e->uiRect();
        if (!r) continue;
        UiBox local = r->rect();
        UiBox box = screenBox(*r);
        // Pixels per unit comes from the laid-out box, so it includes the scale of every parent:
        // 40 units shown 80 pixels high give 2. A rect of no height falls back to 1 to avoid
        // dividing by zero.
        float ppu = local.height() != 0.0f ? box.height() / std::abs(local.height()) : 1.0f;
        // Inside scroll views, clipped to each one's viewport (nested clips intersect).
        int clips = 0;
        // Starts at the parent, so a scroll view does not clip an element on its own object.
        // clippedAway() climbs the same way, which keeps what can be hit in step with what is
        // visible.
        for (Object* o = e->object().parent(); o; o = o->parent()) {
            UiScrollView* v = o->get<UiScrollView>();
            UiRect* vr = v && v->isActiveAndEnabled() ? o->get<UiRect>() : nullptr;
            if (!vr) continue;
            painter.pushClip(toRect(screenBox(*vr)));
            ++clips;
        }
        if (auto* img = dynamic_cast<UiImage*>(e))
            drawImage(painter, *img, box, ppu);
        else if (auto* label = dynamic_cast<UiLabel*>(e))
            drawLabel(painter, *label, box, ppu);
        // Every push is undone before the next element, which may sit under other scroll views.
        for (; clips > 0; --clips)
            painter.popClip();
    }
}

void UiEvents::draw(Painter& painter, RenderPass pass) {
    layout();
    for (UiCanvas* c : canvasesInDrawOrder()) {
        bool overlay = c->mode == UiCanvasMode::ScreenOverlay;
        // True when both sides agree: an overlay canvas in the overlay pass, or any other canvas
        // in another pass.
        if (overlay == (pass == RenderPass::Overlay)) drawCanvas(painter, *c);
    }
}

Painter* UiEvents::textPainter() const {
    return hooks_ ? &hooks_->painter() : nullptr;
}

void UiEvents::connect(PaintHooks& hooks) {
    // The hooks capture this object, and textPainter() goes on using the kept pointer, so both
    // must outlive the connection.
    hooks_ = &hooks;
    // World-pass hooks run after the world renderers, so camera canvases sit over the world.
    hooks.addPaintHook(RenderPass::World, 1000, [this](Painter& p) { draw(p, RenderPass::World); });
    hooks.addPaintHook(RenderPass::Overlay, 0,
                       [this](Painter& p) { draw(p, RenderPass::Overlay); });
}

}  // namespace eng
