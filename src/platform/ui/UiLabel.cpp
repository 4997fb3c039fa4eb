/*
 * Turns a label's settings into a painter text style and breaks its text into lines. Drawing and
 * height measuring both go through lines(), so they agree on the breaks and share one cached
 * result.
 */
#include "platform/ui/UiLabel.h"

#include <cmath>

#include "platform/render/Painter.h"

namespace eng {

namespace {

TextAlignH alignH(UiAlign a) {
    switch (a) {
        case UiAlign::TopLeft:
        case UiAlign::Left:
        case UiAlign::BottomLeft:
            return TextAlignH::Left;
        case UiAlign::TopRight:
        case UiAlign::Right:
        case UiAlign::BottomRight:
            return TextAlignH::Right;
        // Top and Bottom name no side, so they are centred horizontally.
        default:
            return TextAlignH::Center;
    }
}

TextAlignV alignV(UiAlign a) {
    switch (a) {
        case UiAlign::TopLeft:
        case UiAlign::Top:
        case UiAlign::TopRight:
            return TextAlignV::Top;
        case UiAlign::BottomLeft:
        case UiAlign::Bottom:
        case UiAlign::BottomRight:
            return TextAlignV::Bottom;
        // Left and Right likewise end up in the vertical middle.
        default:
            return TextAlignV::Middle;
    }
}

}  // namespace

TextStyle UiLabel::textStyle(float pixelsPerUnit) const {
    TextStyle style;
    // Font size is in canvas units: 40 at 1.5 pixels per unit is drawn at 60 pixels.
    style.sizePx = static_cast<float>(fontSize) * pixelsPerUnit;
    style.color = renderedColor();
    style.alignH = alignH(alignment);
    style.alignV = alignV(alignment);
    // Lines are broken here (UiTextWrap); the painter only ends them at '\n'.
    style.wrap = false;
    style.fontFile = font;
    return style;
}

const UiWrappedText& UiLabel::lines(Painter& painter, const TextStyle& style, float widthPx) const {
    // One entry only: a call with other inputs overwrites it, and with it the lines an earlier
    // caller still refers to. Colour and alignment are not compared because they do not move the
    // breaks.
    Cache& c = cache_;
    // Sizes within a hundredth of a pixel are the same box reached by another sum (the scroll
    // view measures through the viewport's scale, the draw through the label's).
    if (c.text == text && c.font == font && std::abs(c.sizePx - style.sizePx) < 0.01f &&
        std::abs(c.widthPx - widthPx) < 0.01f && c.wrap == wrap)
        return c.lines;
    c.text = text;
    c.font = font;
    c.sizePx = style.sizePx;
    c.widthPx = widthPx;
    c.wrap = wrap;
    TextStyle one = style;
    one.wrap = false;
    // Candidate lines are measured with the painter that draws them, in pixels like the width they
    // are held against.
    c.lines = wrapUiText(text, wrap ? widthPx : 0.0f,
                         [&](std::string_view line) { return painter.measureText(one, line).x; });
    return c.lines;
}

float UiLabel::textHeight(Painter& painter, float pixelsPerUnit, float width) const {
    // Also keeps a zero scale out of the division below.
    if (text.empty() || pixelsPerUnit <= 0.0f) return 0.0f;
    TextStyle style = textStyle(pixelsPerUnit);
    // Width goes in as pixels and height comes back in canvas units: 90 pixels at 1.5 per unit is
    // 60.
    return painter.measureText(style, lines(painter, style, width * pixelsPerUnit).joined()).y /
           pixelsPerUnit;
}

}  // namespace eng
