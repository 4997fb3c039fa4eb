/*
 * Edits one line of UTF-8 text while focused and shows its end in a label. Each frame handles
 * typed text first, then backspace, enter and escape, so a submit includes what was typed in that
 * frame. Text reaches text_ only through cleanText(), which lets the cutting code rely on whole,
 * valid characters. The label is a copy, so show() has to follow every change of text or focus.
 */
#include "platform/ui/UiTextField.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace eng {

namespace {

constexpr const char* kCaret = "|";
constexpr const char* kEllipsis = "…";

// The length of the valid UTF-8 sequence at s[i] and its code point; 0 when it is none
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // C0 and C1 could only begin overlong forms, and bytes above F4 only values past the Unicode
    // range, so the lead byte alone rules them out.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026. On failure
    // cp may hold a partial value, so callers must check the returned length first.
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool control(char32_t cp) {
    // Covers tab and line breaks as well as the Unicode line and paragraph separators, which keeps
    // the field to one line.
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

// Roughly how many font sizes wide a character is drawn: the wide scripts a whole one.
float widthOf(char32_t cp) {
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x1F300;
    return wide ? 1.0f : 0.6f;
}

// Byte offsets of each code point of valid UTF-8 text.
std::vector<std::size_t> starts(std::string_view s) {
    std::vector<std::size_t> out;
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = decode(s, i, cp);
        out.push_back(i);
        // An invalid byte counts as one entry, so the loop still moves on.
        i += n ? n : 1;
    }
    return out;
}

}  // namespace

std::string UiTextField::cleanText(std::string_view raw) {
    std::string out;
    char32_t cp = 0;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t n = decode(raw, i, cp);
        if (n == 0) {
            // Skips a single byte, so that valid characters right after a bad one are kept.
            ++i;
            continue;
        }
        if (!control(cp)) out.append(raw.substr(i, n));
        i += n;
    }
    return out;
}

std::size_t UiTextField::length(std::string_view utf8) {
    return starts(utf8).size();
}

// For "abcdef" at width 2.5 the total is 3.6, or 4.6 with the ellipsis; dropping four characters
// of 0.6 leaves 2.2, shown as "…ef". When nothing fits, the ellipsis stands alone.
std::string UiTextField::visibleEnd(const std::string& text, float widthEm) {
    const std::vector<std::size_t> at = starts(text);
    std::vector<float> widths;
    float total = 0.0f;
    char32_t cp = 0;
    for (std::size_t k : at) {
        widths.push_back(decode(text, k, cp) ? widthOf(cp) : 0.6f);
        total += widths.back();
    }
    if (total <= widthEm) return text;
    // Drop characters from the front until the rest and the ellipsis fit.
    float rest = total + 1.0f;
    std::size_t first = 0;
    while (first < at.size() && rest > widthEm)
        rest -= widths[first++];
    return kEllipsis + text.substr(first < at.size() ? at[first] : text.size());
}

void UiTextField::setText(const std::string& t) {
    text_ = cleanText(t);
    const std::vector<std::size_t> at = starts(text_);
    const std::size_t cap = static_cast<std::size_t>(std::max(maxLength, 0));
    // at[cap] is the byte where the first surplus character begins, so the cut never splits one. A
    // negative maxLength counts as 0 and empties the text.
    if (at.size() > cap) text_.resize(at[cap]);
    show();
}

void UiTextField::focus() {
    if (!isActiveAndEnabled() || !clickable()) return;
    focused_ = true;
    focusFrame_ = engine().time().frameCount();
    engine().input().requestTextInput(true);
    show();
}

void UiTextField::blur() {
    // Keeps onDisable() on an unfocused field from switching off text input that another field may
    // be using.
    if (!focused_) return;
    focused_ = false;
    // Another field taking the keyboard in the same frame keeps it on.
    auto* other = dynamic_cast<UiTextField*>(UiEvents::of(engine()).selected());
    if (!other || other == this || !other->focused()) engine().input().requestTextInput(false);
    show();
}

void UiTextField::onPointerPress(glm::vec2 /*world*/) {
    focus();
}

void UiTextField::onStart() {
    show();
}

void UiTextField::onFrame() {
    if (!focused_) return;
    const Input& in = engine().input();
    // A press on anything else lets go; not the press whose click gave it the keyboard.
    if (in.pointerDown() && UiEvents::of(engine()).selected() != this &&
        engine().time().frameCount() != focusFrame_) {
        blur();
        return;
    }
    bool changed = false;
    if (!in.typedText().empty()) {
        const std::string typed = cleanText(in.typedText());
        const std::size_t cap = static_cast<std::size_t>(std::max(maxLength, 0));
        std::size_t have = length(text_);
        const std::vector<std::size_t> at = starts(typed);
        if (have < cap && !at.empty()) {
            // With 238 characters held, a limit of 240 and five typed, the first two are taken.
            const std::size_t take = std::min(cap - have, at.size());
            text_ += typed.substr(0, take < at.size() ? at[take] : typed.size());
            changed = true;
        }
    }
    for (int i = 0; i < in.keyPresses(Key::Backspace) && !text_.empty(); ++i) {
        // Removes one code point, however many bytes it has, for each press counted in this frame.
        text_.resize(starts(text_).back());
        changed = true;
    }
    if (changed) show();
    if (in.keyDown(Key::Return)) {
        // Text and listeners are copied because a listener may change either, for example by
        // clearing the field; each listener still gets the submitted text.
        const std::string t = text_;
        auto listeners = submit_;
        for (const auto& fn : listeners)
            engine().guarded(*this, "submit listener", [&] { fn(t); });
    }
    // Focus is checked again since a submit listener may have called blur(), in which case there
    // is nothing left to cancel.
    if (in.keyDown(Key::Escape) && focused_) {
        blur();
        auto listeners = cancel_;
        for (const auto& fn : listeners)
            engine().guarded(*this, "cancel listener", [&] { fn(); });
    }
}

void UiTextField::onDisable() {
    UiSelectable::onDisable();
    blur();
}

void UiTextField::show() {
    UiLabel* l = label.get();
    if (!l) return;
    // Without a rectangle or a positive font size the width is practically unlimited, so the text
    // is shown whole. A box 560 wide at size 56 gives 10.
    float widthEm = 1e9f;
    if (const UiRect* r = l->uiRect(); r && l->fontSize > 0)
        widthEm = r->rect().width() / static_cast<float>(l->fontSize);
    const bool empty = text_.empty();
    const std::string body = empty ? placeholder : text_;
    // The caret takes about a third of a font size at the end.
    std::string shown = visibleEnd(body, focused_ && !empty ? widthEm - 0.35f : widthEm);
    // In an empty field the caret goes before the placeholder, where typing will start.
    if (focused_) shown = empty ? kCaret + shown : shown + kCaret;
    l->setText(shown);
    l->color = empty ? placeholderColor : textColor;
}

}  // namespace eng
