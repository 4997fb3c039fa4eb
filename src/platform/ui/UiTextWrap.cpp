#include "platform/ui/UiTextWrap.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

namespace {

struct Glyph {
    std::size_t begin = 0, end = 0;
    char32_t cp = 0;
};

// Decodes one paragraph; a malformed byte stands for itself so the text still shows.
std::vector<Glyph> decode(std::string_view s) {
    std::vector<Glyph> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        if (i + n > s.size()) n = 1;
        char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({i, i + n, cp});
        i += n;
    }
    return out;
}

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

// Marks that may not start a line.
bool isClosing(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"，。、；：？！）」』】》〉〕｝〗〙〛”’…‥・～％·—,.;:?!)]}%"
        U"\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\uFF3D\uFF5D";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Marks that may not end a line.
bool isOpening(char32_t c) {
    static constexpr std::u32string_view kOpening =
        U"（「『【《〈〔｛〖〘〚“‘([{\uFF08\uFF3B\uFF5B";
    return kOpening.find(c) != std::u32string_view::npos;
}

// May a line end between a and b?
bool breakBetween(char32_t a, char32_t b) {
    if (isClosing(b) || isOpening(a)) return false;
    // Before a run of spaces or after one; the spaces at a break are dropped.
    if (isSpace(a) || isSpace(b)) return isSpace(a) != isSpace(b);
    return isCjk(a) || isCjk(b);
}

void wrapParagraph(std::string_view p, float width,
                   const std::function<float(std::string_view)>& measure, UiWrappedText& out) {
    const std::vector<Glyph> g = decode(p);
    if (g.empty()) {
        out.lines.emplace_back();
        return;
    }
    auto text = [&](std::size_t from, std::size_t to) {  // glyphs [from, to)
        return p.substr(g[from].begin, g[to - 1].end - g[from].begin);
    };
    auto trimmed = [&](std::size_t from, std::size_t to) {
        while (to > from && isSpace(g[to - 1].cp))
            --to;
        return to;
    };
    auto fits = [&](std::size_t from, std::size_t to) {
        to = trimmed(from, to);
        return to == from || measure(text(from, to)) <= width;
    };
    // A line's end is found from glyph widths measured once each; the line is then measured
    // whole (kerning) and shortened should it not fit after all. Measuring every longer
    // prefix instead costs a painter call per glyph of every line.
    std::unordered_map<char32_t, float> advance;
    auto glyphWidth = [&](std::size_t i) {
        auto [it, fresh] = advance.try_emplace(g[i].cp, 0.0f);
        if (fresh) it->second = measure(text(i, i + 1));
        return it->second;
    };
    std::size_t start = 0;
    while (start < g.size()) {
        std::vector<std::size_t> breaks;  // glyphs the next line may start at
        float w = 0.0f;
        std::size_t k = start;
        for (; k < g.size(); ++k) {
            w += glyphWidth(k);
            if (k == start) continue;  // a line holds at least one glyph
            if (breakBetween(g[k - 1].cp, g[k].cp)) breaks.push_back(k);
            if (w > width) break;
        }
        std::size_t end = k;     // where the next line starts
        std::size_t fitted = k;  // the part that must fit (end without hanging marks)
        if (k < g.size()) {
            if (isClosing(g[k].cp)) {
                // Hangs at this line's end with any closing marks after it.
                while (end < g.size() && isClosing(g[end].cp))
                    ++end;
            } else if (!breaks.empty()) {
                end = fitted = breaks.back();
            }
        }
        while (fitted > start + 1 && !fits(start, fitted)) {
            while (!breaks.empty() && breaks.back() >= fitted)
                breaks.pop_back();
            end = fitted = breaks.empty() ? fitted - 1 : breaks.back();
        }
        std::size_t last = trimmed(start, end);
        out.lines.emplace_back(last > start ? text(start, last) : std::string_view{});
        if (end > fitted) out.overhang = std::max(out.overhang, measure(text(start, last)) - width);
        start = end;
        while (start < g.size() && isSpace(g[start].cp))
            ++start;
    }
}

}  // namespace

std::string UiWrappedText::joined() const {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) s += '\n';
        s += lines[i];
    }
    return s;
}

UiWrappedText wrapUiText(std::string_view utf8, float width,
                         const std::function<float(std::string_view)>& measure) {
    UiWrappedText out;
    std::string clean;
    clean.reserve(utf8.size());
    for (char c : utf8)
        if (c != '\r') clean += c;
    std::string_view rest = clean;
    // A final '\n' ends the last line; it does not start an empty one.
    if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
    while (true) {
        std::size_t nl = rest.find('\n');
        std::string_view para = rest.substr(0, nl);
        if (width > 0.0f)
            wrapParagraph(para, width, measure, out);
        else
            out.lines.emplace_back(para);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace eng
