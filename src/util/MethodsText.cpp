/*
 * Filters, cuts and formats text. RemoveSymbols works byte by byte, while Slice converts UTF-8 to
 * UTF-16 units and hands them to a SliceSequence, whose piece method cuts out one chunk and
 * encodes it back to UTF-8. GetMMSS and GetHHMMSS round a duration to whole milliseconds before
 * splitting it with integer division, so their fields agree with each other.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include "util/Methods.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 to UTF-16 units; a malformed byte sequence reads as U+FFFD.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit: four bytes make at most a
    // surrogate pair.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // These defaults serve a byte that cannot start a sequence (0x80 to 0xC1, 0xF5 and up):
        // one U+FFFD, then on to the next byte.
        char32_t cp = kReplacement;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xF4) {
            std::size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            // The mask strips the length marker from the lead byte, and each continuation byte
            // then adds six bits: E2 82 AC gives 0x2, 0x82 and finally 0x20AC.
            char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            std::size_t k = 1;
            for (; k < need && i + k < s.size(); ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) break;
                v = (v << 6) | (c & 0x3F);
            }
            // Two-byte sequences need no overlong test because lead bytes below 0xC2 were already
            // refused.
            bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
            bool invalid = (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF;
            if (k == need && !overlong && !invalid) {
                cp = v;
                len = need;
            } else {
                // k counts the lead byte and the continuation bytes accepted, so the byte that
                // broke the sequence is read again as a new start: E2 41 gives U+FFFD and then
                // "A". It is at least 1, which keeps the outer loop advancing.
                len = k;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the remaining 20 bits into two halves of ten: 0x1F600 becomes 0xF600 and then
            // D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 units to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
            u[i + 1] <= 0xDFFF) {
            // The ++i consumes the low half so that the loop does not meet it again. D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool keptByRemoveSymbols(char c) {
    // The class [^a-zA-Z0-9 - ]: its " - " is a range from the space to itself, so the hyphen
    // goes with every other symbol.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// A duration in whole milliseconds, halves rounded away from zero.
std::int64_t toMilliseconds(float seconds) {
    if (std::isnan(seconds)) throw eng::NumberFormatError("a duration is not a number");
    double ms = static_cast<double>(seconds) * 1000.0;
    // The cast below truncates toward zero, so half a unit is added in the direction of the sign:
    // -0.0625 s is -62.5 ms, becomes -63.0 and ends as -63.
    ms += ms < 0.0 ? -0.5 : 0.5;
    // The duration type holds 100 ns ticks in 64 bits; beyond that it overflows.
    constexpr double kMaxMilliseconds = 922337203685477.0;
    // Infinity fails this test too, so the cast never sees a value outside the 64-bit range.
    if (!(std::fabs(ms) <= kMaxMilliseconds))
        throw eng::NumberFormatError("a duration is too long: " + std::to_string(seconds) + " s");
    return static_cast<std::int64_t>(ms);
}

// {n:D2}: at least two digits, zero-padded; a negative number gets its sign before the padding.
std::string d2(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

std::string Methods::RemoveSymbols(const char* s) {
    Require(s, "text");
    return RemoveSymbols(std::string_view(s));
}

std::string Methods::RemoveSymbols(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Bytes of a multi-byte UTF-8 character match none of the kept ranges, so such a character
    // disappears whole: "Café 24-7" becomes "Caf 247".
    for (char c : s)
        if (keptByRemoveSymbols(c)) out.push_back(c);
    return out;
}

Methods::SliceSequence Methods::Slice(const char* str, int chunkSize) {
    Require(str, "text");
    return Slice(std::string_view(str), chunkSize);
}

Methods::SliceSequence Methods::Slice(std::string_view str, int chunkSize) {
    std::u16string units = toUtf16(str);
    int length = static_cast<int>(units.size());
    // Only full chunks count: 10 units in chunks of 3 give 3 pieces and the last unit is left out.
    // A chunk size of 0 gives no pieces, and a negative one throws unless the division comes to 0.
    int count = chunkSize == 0 ? 0 : length / chunkSize;
    if (count < 0)
        throw eng::IndexError("Slice: " + std::to_string(count) + " pieces of " +
                              std::to_string(chunkSize) + " units");
    return SliceSequence(std::move(units), chunkSize, count);
}

std::string Methods::SliceSequence::piece(int index) const {
    // Expects an index below the piece count, which keeps start inside the units. A chunk border
    // that falls within a surrogate pair leaves a lone half on each side, and toUtf8 writes each
    // as U+FFFD.
    auto start = static_cast<std::size_t>(index) * static_cast<std::size_t>(chunkSize_);
    return toUtf8(std::u16string_view(units_).substr(start, static_cast<std::size_t>(chunkSize_)));
}

std::string Methods::GetMMSS(float seconds, bool withSymbol) {
    std::int64_t ms = toMilliseconds(seconds);
    // Minutes do not wrap into hours: 3725 s gives 62:05. Rounding comes first, so 59.9996 s shows
    // as 01:00 while 59.9 s stays 00:59.
    std::int64_t minutes = ms / 60000;
    std::int64_t secs = ms / 1000 % 60;
    return withSymbol ? d2(minutes) + ":" + d2(secs) : d2(minutes) + " m " + d2(secs) + " s";
}

std::string Methods::GetHHMMSS(float seconds, bool withSymbol) {
    std::int64_t ms = toMilliseconds(seconds);
    // Hours do not wrap into days: 90061 s gives 25:01:01.
    std::int64_t hours = ms / 3600000;
    std::int64_t minutes = ms / 60000 % 60;
    std::int64_t secs = ms / 1000 % 60;
    if (withSymbol) return d2(hours) + ":" + d2(minutes) + ":" + d2(secs);
    return d2(hours) + " h " + d2(minutes) + " m " + d2(secs) + " s";
}
