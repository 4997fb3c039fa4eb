/*
 * Converts colours between float and byte channels, builds one from hex text, and inverts or
 * replaces single channels. Colours arrive by value and go back as new values, so the caller's
 * colour is never altered.
 */
#include <string>

#include "platform/core/ColorParse.h"
#include "util/Methods.h"

namespace {

// The product is not clamped first: -0.1 becomes -25.5, is cut to -25 and wraps to 231.
std::uint8_t channelToByte(float channel) {
    return Methods::ToByte(channel * 255.0f);
}

}  // namespace

eng::Color Methods::ToColor(eng::Color32 color32) {
    // The float divisor keeps this from being an integer division, which would give 0 for every
    // channel below 255; 51 becomes 0.2.
    return {color32.r / 255.0f, color32.g / 255.0f, color32.b / 255.0f, color32.a / 255.0f};
}

eng::Color32 Methods::ToColor32(eng::Color color) {
    return {channelToByte(color.r), channelToByte(color.g), channelToByte(color.b),
            channelToByte(color.a)};
}

eng::Color Methods::GetColorFromHex(std::string_view colorString) {
    // The parser's verdict is not looked at: a text it refuses gives transparent black.
    eng::Color color = eng::Color::clear();
    // The parser gets "#RRGGBBFF", so "3366CC" turns into "#3366CCFF"; the three extra characters
    // are the ones reserved.
    std::string html;
    html.reserve(colorString.size() + 3);
    html.append("#").append(colorString).append("FF");
    eng::parseHtmlColor(html, color);
    return color;
}

eng::Color Methods::Invert(eng::Color color) {
    // Channels outside 0..1 are not clamped: 1.5 becomes -0.5.
    return {1.0f - color.r, 1.0f - color.g, 1.0f - color.b, color.a};
}

eng::Color32 Methods::Invert(eng::Color32 color) {
    // The subtraction runs in int and stays within 0..255, so the casts lose nothing; 200 becomes
    // 55.
    return {static_cast<std::uint8_t>(255 - color.r), static_cast<std::uint8_t>(255 - color.g),
            static_cast<std::uint8_t>(255 - color.b), color.a};
}

eng::Color32 Methods::SetRed(eng::Color32 color, std::uint8_t value) {
    color.r = value;
    return color;
}
eng::Color32 Methods::SetGreen(eng::Color32 color, std::uint8_t value) {
    color.g = value;
    return color;
}
eng::Color32 Methods::SetBlue(eng::Color32 color, std::uint8_t value) {
    color.b = value;
    return color;
}
eng::Color32 Methods::SetAlpha(eng::Color32 color, std::uint8_t value) {
    color.a = value;
    return color;
}

eng::Color Methods::SetRed(eng::Color color, float value) {
    color.r = value;
    return color;
}
eng::Color Methods::SetGreen(eng::Color color, float value) {
    color.g = value;
    return color;
}
eng::Color Methods::SetBlue(eng::Color color, float value) {
    color.b = value;
    return color;
}
eng::Color Methods::SetAlpha(eng::Color color, float value) {
    color.a = value;
    return color;
}
