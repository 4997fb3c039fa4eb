#pragma once
// Text in a UI rectangle. Font sizes are in canvas units (scaled with the canvas).
#include <string>

#include "platform/ui/UiElement.h"

namespace eng {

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
};

}  // namespace eng
