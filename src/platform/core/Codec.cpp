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
}  // namespace

void Codec<Color>::load(Color& c, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) ctx.fail("expected a colour #RRGGBB or #RRGGBBAA");
        float v[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < s.size() / 2; ++i) {
            int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) ctx.fail("not a hexadecimal colour: " + j.dump());
            v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = {v[0], v[1], v[2], v[3]};
        return;
    }
    float v[4] = {c.r, c.g, c.b, 1.0f};
    detail::loadFloats(v, 4, j, ctx, 3);
    c = {v[0], v[1], v[2], v[3]};
}

}  // namespace eng
