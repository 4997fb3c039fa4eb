#include "platform/ui/UiScrollView.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollbar.h"

namespace eng {

UiScrollView::UiScrollView() {
    // A drag is no button press: the viewport keeps its look while held.
    pressedTint = Color::white();
}

float UiScrollView::maxOffset() const {
    return std::max(0.0f, contentHeight_ - viewportHeight_);
}

float UiScrollView::fraction() const {
    float m = maxOffset();
    return m > 0.0f ? offset_ / m : 0.0f;
}

void UiScrollView::setOffset(float o) {
    refresh();
    float clamped = std::clamp(o, 0.0f, maxOffset());
    if (clamped == offset_) return;
    offset_ = clamped;
    if (UiRect* c = content.get()) placeContent(*c);
    syncScrollbar();
}

void UiScrollView::setFraction(float f) {
    refresh();
    setOffset(std::clamp(f, 0.0f, 1.0f) * maxOffset());
}

void UiScrollView::refresh() {
    if (UiScrollbar* bar = scrollbar.get(); bar != listenedBar_.get()) {
        listenedBar_ = Ref<UiScrollbar>(bar);
        if (bar) {
            Ref<UiScrollView> self(this);
            Ref<UiScrollbar> from(bar);
            bar->addValueListener([self, from](float v) {
                if (self && self->scrollbar.get() == from.get()) self->followScrollbar(v);
            });
        }
    }
    UiRect* view = object().get<UiRect>();
    UiRect* c = content.get();
    if (c && c->object().parent() != &object()) {
        if (!reportedContent_)
            engine().log().error("scroll view " + object().path() + ": content " +
                                 c->object().path() + " is not a child of the view; not scrolled");
        reportedContent_ = true;
        c = nullptr;
    }
    if (!view || !c) {
        contentHeight_ = viewportHeight_ = offset_ = 0.0f;
        syncScrollbar();
        return;
    }
    viewportHeight_ = view->rect().height();
    contentHeight_ = c->rect().height();
    UiEvents& ui = UiEvents::of(engine());
    if (UiLabel* label = c->object().get<UiLabel>(); label && ui.textPainter()) {
        // Measured at the pixel size and width it is drawn with (the same screen box as the
        // draw), so the last line is never cut off and the label's line cache is shared.
        float ppu = viewportHeight_ > 0.0f ? ui.screenBox(*view).height() / viewportHeight_ : 0.0f;
        if (ppu > 0.0f)
            contentHeight_ =
                label->textHeight(*ui.textPainter(), ppu, ui.screenBox(*c).width() / ppu);
    }
    offset_ = std::clamp(offset_, 0.0f, maxOffset());
    placeContent(*c);
    syncScrollbar();
}

void UiScrollView::placeContent(UiRect& c) {
    glm::vec2 amin = c.anchorMin(), amax = c.anchorMax();
    if (amin.y != 1.0f || amax.y != 1.0f) {
        c.setAnchorMin({amin.x, 1.0f});
        c.setAnchorMax({amax.x, 1.0f});
    }
    // The content's top sits offset_ above the viewport's top.
    glm::vec2 lo = c.offsetMin(), hi = c.offsetMax();
    if (lo.y != offset_ - contentHeight_) c.setOffsetMin({lo.x, offset_ - contentHeight_});
    if (hi.y != offset_) c.setOffsetMax({hi.x, offset_});
}

void UiScrollView::syncScrollbar() {
    UiScrollbar* bar = scrollbar.get();
    if (!bar) return;
    writingBar_ = true;
    bar->setSize(maxOffset() > 0.0f ? viewportHeight_ / contentHeight_ : 1.0f);
    float f = fraction();
    // A bar running up has its handle at the top at 1; one running down, at 0.
    bar->setValue(bar->direction == UiDirection::TopToBottom ? f : 1.0f - f);
    writingBar_ = false;
}

void UiScrollView::followScrollbar(float value) {
    if (writingBar_) return;
    UiScrollbar* bar = scrollbar.get();
    float f = bar && bar->direction == UiDirection::TopToBottom ? value : 1.0f - value;
    setFraction(f);
    // The bar shows where the view really is (a value past what the content allows snaps back).
    syncScrollbar();
}

float UiScrollView::pointerY(glm::vec2 world) const {
    return object().inverseTransformPoint({world.x, world.y, 0.0f}).y;
}

void UiScrollView::onPointerPress(glm::vec2 world) {
    refresh();
    dragStartY_ = pointerY(world);
    dragStartOffset_ = offset_;
}

void UiScrollView::onPointerDrag(glm::vec2 world) {
    // Content follows the pointer: dragging up moves it up, towards its end.
    setOffset(dragStartOffset_ + pointerY(world) - dragStartY_);
}

bool UiScrollView::onPointerWheel(float notches) {
    // A notch away from the user scrolls back towards the top.
    setOffset(offset_ - notches * wheelStep);
    return true;
}

void UiScrollView::onEnable() {
    UiSelectable::onEnable();
    refresh();
}

}  // namespace eng
