#pragma once
// Limits on the values a field accepts. The loader refuses a value outside them with the file,
// object, component and field (see TypeBuilder::field and ::property); setters check the same
// limits as programmer errors. The limits keep every accepted value within what the libraries
// behind the components can take: a finite number can still overflow a mass or an allocation.
#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Codec.h"

namespace eng {

/// Empty when the value is acceptable, else what was expected ("expected a number from 0 to 1").
template <class V>
using ValueCheck = std::function<std::string(const V&)>;

template <class V>
void refuseUnless(const ValueCheck<V>& check, const V& v, const nlohmann::json& given,
                  const LoadContext& ctx) {
    std::string why = check(v);
    if (why.empty()) return;
    std::string shown = given.dump();
    if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
    ctx.fail(why + ", got " + shown);
}

namespace limits {
// An object's position in its parent, any coordinate; farther out, float placement loses the
// precision physics and drawing need.
constexpr float kMaxCoordinate = 1.0e5f;
// An object's scale, any axis.
constexpr float kMaxScale = 1.0e4f;
}  // namespace limits

namespace checks {

/// lo <= v <= hi.
inline bool inRange(float v, float lo, float hi) {
    return v >= lo && v <= hi;
}
/// lo < v <= hi.
inline bool aboveUpTo(float v, float lo, float hi) {
    return v > lo && v <= hi;
}

inline ValueCheck<float> between(float lo, float hi) {
    return [lo, hi](const float& v) {
        return inRange(v, lo, hi) ? std::string()
                                  : fmt::format("expected a number from {:g} to {:g}", lo, hi);
    };
}
inline ValueCheck<float> above(float lo, float hi) {
    return [lo, hi](const float& v) {
        return aboveUpTo(v, lo, hi)
                   ? std::string()
                   : fmt::format("expected a number above {:g}, at most {:g}", lo, hi);
    };
}
inline ValueCheck<int> wholeBetween(int lo, int hi) {
    return [lo, hi](const int& v) {
        return v >= lo && v <= hi ? std::string()
                                  : fmt::format("expected a whole number from {} to {}", lo, hi);
    };
}
/// Every coordinate within [-bound, bound].
template <int N>
bool coordinatesWithin(const glm::vec<N, float, glm::defaultp>& v, float bound) {
    for (int i = 0; i < N; ++i)
        if (!inRange(v[i], -bound, bound)) return false;
    return true;
}
template <int N>
ValueCheck<glm::vec<N, float, glm::defaultp>> within(float bound) {
    return [bound](const glm::vec<N, float, glm::defaultp>& v) {
        return coordinatesWithin(v, bound)
                   ? std::string()
                   : fmt::format("expected numbers from {:g} to {:g}", -bound, bound);
    };
}
template <int N = 2>
ValueCheck<std::vector<glm::vec<N, float, glm::defaultp>>> pointsWithin(float bound,
                                                                        std::size_t maxCount) {
    return [bound, maxCount](const std::vector<glm::vec<N, float, glm::defaultp>>& pts) {
        if (pts.size() > maxCount) return fmt::format("expected at most {} points", maxCount);
        for (const auto& p : pts)
            if (!coordinatesWithin(p, bound))
                return fmt::format("expected coordinates from {:g} to {:g}", -bound, bound);
        return std::string();
    };
}
inline ValueCheck<std::string> textUpTo(std::size_t maxBytes) {
    return [maxBytes](const std::string& s) {
        return s.size() <= maxBytes ? std::string()
                                    : fmt::format("expected a text of at most {} bytes", maxBytes);
    };
}

}  // namespace checks

}  // namespace eng
