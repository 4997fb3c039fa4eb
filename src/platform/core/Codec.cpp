/*
 * Quotes JSON values for error messages and reads colours from hexadecimal text or number arrays.
 * Bad input ends in ctx.fail, which throws, so code after a check can rely on it. The target
 * colour is assigned last and keeps its old value on failure.
 */
#include "platform/core/Codec.h"

#include <cctype>

namespace eng {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
// Whether a value nests no deeper than `levels`; recurses at most that far.
bool shallow(const nlohmann::json& j, int levels) {
    if (!j.is_structured()) return true;
    if (levels == 0) return false;
    for (const auto& v : j)
        if (!shallow(v, levels - 1)) return false;
    return true;
}
}  // namespace

std::string shown(const nlohmann::json& j) {
    constexpr int kMaxLevels = 8;
    constexpr std::size_t kMaxBytes = 80;
    if (!shallow(j, kMaxLevels))
        return j.is_array() ? "an array nested too deep to show"
                            : "an object nested too deep to show";
    std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The cut must not split a character: if a three-byte one fills bytes 79 to 81, s[80] is a
    // continuation byte, so cut steps back to 79 and drops it whole.
    if (s.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 sequence
        s = s.substr(0, cut) + "...";
    }
    return s;
}

void Codec<Color>::load(Color& c, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) ctx.fail("expected a colour #RRGGBB or #RRGGBBAA");
        // Alpha starts at 1, so six digits give an opaque colour.
        float v[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < s.size() / 2; ++i) {
            int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) ctx.fail("not a hexadecimal colour: " + shown(j));
            v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = {v[0], v[1], v[2], v[3]};
        return;
    }
    // An array of three numbers also ends up opaque instead of keeping the old alpha.
    float v[4] = {c.r, c.g, c.b, 1.0f};
    detail::loadFloats(v, 4, j, ctx, 3);
    c = {v[0], v[1], v[2], v[3]};
}

}  // namespace eng
