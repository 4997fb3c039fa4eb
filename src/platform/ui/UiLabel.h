#pragma once
// Text in a UI rectangle. Font sizes are in canvas units (scaled with the canvas).
#include <string>

#include "platform/ui/UiElement.h"
#include "platform/ui/UiTextWrap.h"

namespace eng {

class Painter;
struct TextStyle;

enum class UiAlign { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

class UiLabel : public UiElement {
  public:
    UiLabel() { color = Color::black(); }
    std::string text;
    int fontSize = 56;
    UiAlign alignment = UiAlign::TopLeft;
    /// Wraps at the rectangle's width; otherwise a line ends only at '\n' and may run outside.
    bool wrap = true;
    /// A font file under the assets folder; empty is the default CJK font.
    std::string font;

    void setText(const std::string& t) { text = t; }
    void setFontSize(int s) { fontSize = s; }

    /// How the label is drawn at `pixelsPerUnit` (the painter gets the lines already broken).
    TextStyle textStyle(float pixelsPerUnit) const;
    /// The text broken into lines for a rectangle `widthPx` pixels wide; kept until the text,
    /// size, font or width changes.
    const UiWrappedText& lines(Painter& painter, const TextStyle& style, float widthPx) const;
    /// The height of the laid-out text, in canvas units, for a rectangle `width` units wide.
    float textHeight(Painter& painter, float pixelsPerUnit, float width) const;

  private:
    struct Cache {
        std::string text, font;
        float sizePx = -1.0f, widthPx = -1.0f;
        bool wrap = false;
        UiWrappedText lines;
    };
    mutable Cache cache_;
};

}  // namespace eng
