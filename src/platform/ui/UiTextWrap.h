#pragma once
// Line breaking for UI labels, done here rather than by the font library so that a line that
// exactly fills the width before a '\n' gives no blank line, and Chinese closing punctuation
// never starts a line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct UiWrappedText {
    std::vector<std::string> lines;
    /// How far the widest line passes the width (closing punctuation kept at a line's end).
    float overhang = 0.0f;
    /// The lines joined by '\n'.
    std::string joined() const;
};

/// Breaks UTF-8 text into lines no wider than `width` as `measure` (the pixel width of one
/// line) sees them: at spaces (dropped at the break), between CJK characters, and inside a
/// word only when it alone is wider than the line. '\n' always ends a line; '\r' is ignored.
/// Closing punctuation (，。、；：？！」） …) stays at the end of the line before it, and
/// opening punctuation (「（“ …) is not left at a line's end. width <= 0: lines end at '\n' only.
UiWrappedText wrapUiText(std::string_view utf8, float width,
                         const std::function<float(std::string_view)>& measure);

}  // namespace eng
