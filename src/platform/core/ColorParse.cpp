/*
 * Turns a colour text into bytes: a leading '#' selects the digit path, anything else is looked up
 * in a fixed name table. The float overload runs the byte parser and scales its result, so both
 * accept the same texts. The output is written only once the whole text has been accepted.
 */
#include "platform/core/ColorParse.h"

#include <array>
#include <cstdint>

namespace eng {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Folds ASCII letters only, so matching does not depend on the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

struct NamedColor {
    std::string_view name;
    Color32 color;
};

// Some names share a value, such as cyan and aqua. Note that "green" is the half-bright 128, while
// full green is "lime". The array size has to follow the number of entries.
constexpr std::array<NamedColor, 23> kNames{{
    {"red", {255, 0, 0, 255}},           {"cyan", {0, 255, 255, 255}},
    {"blue", {0, 0, 255, 255}},          {"darkblue", {0, 0, 160, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},      {"lime", {0, 255, 0, 255}},
    {"fuchsia", {255, 0, 255, 255}},     {"white", {255, 255, 255, 255}},
    {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},      {"black", {0, 0, 0, 255}},
    {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},        {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},       {"navy", {0, 0, 128, 255}},
    {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
}};

}  // namespace

bool parseHtmlColor(std::string_view text, Color32& out) {
    if (text.empty()) return false;
    if (text.front() != '#') {
        for (const auto& n : kNames)
            if (equalsIgnoringCase(text, n.name)) {
                out = n.color;
                return true;
            }
        return false;
    }
    std::string_view digits = text.substr(1);
    std::size_t n = digits.size();
    // This check also keeps the digit loop within the eight slots of v.
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    std::array<int, 8> v{};
    for (std::size_t i = 0; i < n; ++i)
        if ((v[i] = hexValue(digits[i])) < 0) return false;

    // Alpha is preset to 255 and stays so when the text has only three channels.
    std::array<std::uint8_t, 4> ch{0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // Multiplying by 17 repeats a digit: "#F80" gives 15 * 17 = 255, 8 * 17 = 136 and 0. In the
    // long form "80" gives 8 * 16 + 0 = 128.
    for (std::size_t c = 0; c < channels; ++c)
        ch[c] = static_cast<std::uint8_t>(shortForm ? v[c] * 17 : v[2 * c] * 16 + v[2 * c + 1]);
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool parseHtmlColor(std::string_view text, Color& out) {
    Color32 c;
    if (!parseHtmlColor(text, c)) return false;
    out = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    return true;
}

}  // namespace eng
