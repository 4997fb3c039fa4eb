#include "util/NameOrder.h"

#include <cstddef>

namespace util {

namespace {

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself, so
// any name sorts somewhere rather than failing.
char32_t next(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = b >= 0xF0 && b <= 0xF4  ? 3
                        : b >= 0xE0 && b < 0xF0 ? 2
                        : b >= 0xC2 && b < 0xE0 ? 1
                                                : 0;
    if (i + extra >= s.size()) extra = 0;  // cut short
    if (extra == 0) {
        ++i;
        return b;
    }
    char32_t cp = b & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    i += 1 + extra;
    return cp;
}

// Upper case letters of the Latin, Greek and Cyrillic alphabets as their lower case.
char32_t lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

}  // namespace

int compareNames(std::string_view a, std::string_view b) {
    int caseTie = 0;  // the first difference in case only: lower case first
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = next(a, i);
        const char32_t y = next(b, j);
        const char32_t lx = lower(x), ly = lower(y);
        if (lx != ly) return lx < ly ? -1 : 1;
        if (caseTie == 0 && x != y) caseTie = x == lx ? -1 : 1;
    }
    if (i < a.size()) return 1;  // b is a prefix of a
    if (j < b.size()) return -1;
    return caseTie;
}

}  // namespace util
