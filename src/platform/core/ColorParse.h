#pragma once
// The platform's parser of HTML-style colour texts, as scene data and game code write them.
#include <string_view>

#include "platform/core/Color.h"

namespace eng {

/// Parses "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (hexadecimal digits in either case; a
/// missing alpha is opaque, a short digit doubles: "#F80" is "#FF8800"), or one of the basic
/// colour names ("red", "navy", "grey", ... in any case). Returns false and leaves `out`
/// unchanged when the text is none of these.
bool parseHtmlColor(std::string_view text, Color32& out);
/// The same, each channel the byte value divided by 255.
bool parseHtmlColor(std::string_view text, Color& out);

}  // namespace eng
