/*
 * Keeps a rectangle as anchors, a pivot and two corner offsets, and derives the object's local
 * position from them. Reads go through settle(), which first folds loaded values and outside moves
 * of the object into the offsets. Setters settle too, change their value, then call place() to
 * rewrite positions down the subtree. Boxes are worked out on demand by walking up the parents.
 */
#include "platform/ui/UiRect.h"

namespace eng {

void UiRect::settle() const {
    if (pendingPosition_ || pendingSize_) {
        // Both values are taken before the offsets are overwritten; one that was not loaded comes
        // from the current offsets. Position (10, 0), size (100, 40) and pivot 0.5 give offsets
        // (-40, -20) and (60, 20).
        glm::vec2 s = pendingSize_.value_or(offsetMax_ - offsetMin_);
        glm::vec2 p = pendingPosition_.value_or(offsetMin_ + (offsetMax_ - offsetMin_) * pivot_);
        offsetMin_ = p - s * pivot_;
        offsetMax_ = p + s * (1.0f - pivot_);
        pendingPosition_.reset();
        pendingSize_.reset();
    }
    if (written_ && !drivenByCanvas_) {
        glm::vec2 now(object().localPosition());
        if (now != *written_) {
            glm::vec2 moved = now - *written_;
            offsetMin_ += moved;
            offsetMax_ += moved;
            // Remembering the new position keeps the same move from being added again on the next
            // call.
            written_ = now;
        }
    }
}

glm::vec2 UiRect::anchorMin() const {
    settle();
    return anchorMin_;
}
void UiRect::setAnchorMin(glm::vec2 a) {
    settle();
    anchorMin_ = a;
    place();
}
glm::vec2 UiRect::anchorMax() const {
    settle();
    return anchorMax_;
}
void UiRect::setAnchorMax(glm::vec2 a) {
    settle();
    anchorMax_ = a;
    place();
}
glm::vec2 UiRect::pivot() const {
    settle();
    return pivot_;
}
void UiRect::setPivot(glm::vec2 p) {
    settle();
    pivot_ = p;
    place();
}
glm::vec2 UiRect::offsetMin() const {
    settle();
    return offsetMin_;
}
void UiRect::setOffsetMin(glm::vec2 o) {
    settle();
    offsetMin_ = o;
    place();
}
glm::vec2 UiRect::offsetMax() const {
    settle();
    return offsetMax_;
}
void UiRect::setOffsetMax(glm::vec2 o) {
    settle();
    offsetMax_ = o;
    place();
}
glm::vec2 UiRect::anchoredPosition() const {
    settle();
    return offsetMin_ + (offsetMax_ - offsetMin_) * pivot_;
}
void UiRect::setAnchoredPosition(glm::vec2 p) {
    glm::vec2 moved = p - anchoredPosition();
    offsetMin_ += moved;
    offsetMax_ += moved;
    place();
}
glm::vec2 UiRect::size() const {
    settle();
    return offsetMax_ - offsetMin_;
}
// Growth is shared out by the pivot: with pivot y at 1 and position 0, a height of 40 gives
// offsets -40 and 0, so the top edge stays.
void UiRect::setSize(glm::vec2 s) {
    glm::vec2 p = anchoredPosition();
    offsetMin_ = p - s * pivot_;
    offsetMax_ = p + s * (1.0f - pivot_);
    place();
}

UiRect* UiRect::parentUiRect() const {
    Object* p = object().parent();
    return p ? p->get<UiRect>() : nullptr;
}

UiBox UiRect::parentRect() const {
    UiRect* p = parentUiRect();
    return p ? p->rect() : UiBox{};
}

UiBox UiRect::rectInParent() const {
    settle();
    UiBox parent = parentRect();
    // For a parent spanning -100 to 100, anchors 0 and 1 with offsets 10 and -10 give -90 to 90.
    glm::vec2 lo = parent.min + anchorMin_ * parent.size() + offsetMin_;
    glm::vec2 hi = parent.min + anchorMax_ * parent.size() + offsetMax_;
    return {lo, hi};
}

UiBox UiRect::rect() const {
    UiBox r = rectInParent();
    glm::vec2 pivotAt = r.min + r.size() * pivot_;
    return {r.min - pivotAt, r.max - pivotAt};
}

std::array<glm::vec3, 4> UiRect::worldCorners() const {
    UiBox r = rect();
    const Object& o = object();
    return {o.transformPoint({r.min.x, r.min.y, 0.0f}), o.transformPoint({r.min.x, r.max.y, 0.0f}),
            o.transformPoint({r.max.x, r.max.y, 0.0f}), o.transformPoint({r.max.x, r.min.y, 0.0f})};
}

void UiRect::driveAsCanvas(glm::vec2 size) {
    settle();
    drivenByCanvas_ = true;
    anchorMin_ = anchorMax_ = glm::vec2(0.5f);
    offsetMin_ = -size * pivot_;
    offsetMax_ = size * (1.0f - pivot_);
}

void UiRect::placeSelf() {
    settle();
    if (drivenByCanvas_ || !parentUiRect()) return;
    UiBox r = rectInParent();
    glm::vec2 pivotAt = r.min + r.size() * pivot_;
    glm::vec3 lp = object().localPosition();
    // Writes only on a real change and keeps z, which the layout does not own.
    if (glm::vec2(lp) != pivotAt) object().setLocalPosition({pivotAt.x, pivotAt.y, lp.z});
    written_ = pivotAt;
}

void UiRect::place() {
    placeSelf();
    // Children are placed again because their anchors depend on this rectangle; the descent stops
    // at a child without a UiRect.
    for (Object* child : object().children())
        if (UiRect* r = child->get<UiRect>()) r->place();
}

}  // namespace eng
