/*
 * Two plain colour values, one in floats and one in bytes, both opaque white by default. Equality
 * is exact per channel, so floats differing only by rounding are unequal.
 */
#pragma once
#include <cstdint>

namespace eng {

/// A float colour, components 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

/// A byte colour.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color32&) const = default;
};

}  // namespace eng
