#pragma once
// The order names are sorted in for players: letters alphabetically whatever their case (lower
// case first when two names differ only in case), digits and CJK by code. Written out here
// rather than taken from a locale, since the machine's locales may be only the C one.
#include <string_view>

namespace util {

/// Negative when a sorts before b, positive after, zero when the names are the same.
int compareNames(std::string_view a, std::string_view b);

inline bool nameBefore(std::string_view a, std::string_view b) {
    return compareNames(a, b) < 0;
}

}  // namespace util
