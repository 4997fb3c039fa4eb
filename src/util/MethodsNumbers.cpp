#include <cmath>
#include <cstdint>
#include <limits>

#include "util/Methods.h"

namespace {

// Float-to-int conversion that never leaves the int range (a plain cast outside it is
// undefined): saturates, and gives 0 for not-a-number.
int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLimit = 2147483648.0f;  // 2^31, exact in float
    if (value >= kLimit) return std::numeric_limits<int>::max();
    if (value < -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Repeats t into 0..360.
float repeat360(float t) {
    float r = t - std::floor(t / 360.0f) * 360.0f;
    return std::clamp(r, 0.0f, 360.0f);
}

// Folds the upper half of the circle down by 180 degrees.
float fold(float x) {
    return x > 180.0f ? x - 180.0f : x;
}

bool isWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// ---- Conversions ---------------------------------------------------------------------------

float Methods::ToFloat(int value) {
    return static_cast<float>(value);
}

float Methods::ToFloat(std::uint8_t value) {
    return static_cast<float>(value);
}

int Methods::ToInt(float value) {
    return truncateToInt(value);
}

int Methods::ToInt(std::uint8_t value) {
    return value;
}

std::uint8_t Methods::ToByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t Methods::ToByte(float value) {
    return ToByte(truncateToInt(value));
}

// ---- Rounding, powers and ranges -----------------------------------------------------------

float Methods::CeilToInt(float value) {
    return std::ceil(value);
}

float Methods::FloorToInt(float value) {
    return std::floor(value);
}

float Methods::RoundToInt(float f) {
    // Written out rather than left to the floating-point rounding mode, which code elsewhere
    // may have changed. f - floor(f) is exact for floats.
    float low = std::floor(f);
    float frac = f - low;
    if (frac > 0.5f) return low + 1.0f;
    if (frac < 0.5f) return low;
    return std::fmod(low, 2.0f) == 0.0f ? low : low + 1.0f;
}

float Methods::Round(float value, int decimalPlaces) {
    float p = Power(10.0f, decimalPlaces);
    return std::floor(value * p) / p;
}

float Methods::Power(float value, int power) {
    return std::pow(value, static_cast<float>(power));
}

int Methods::Power(int value, int power) {
    return truncateToInt(Power(static_cast<float>(value), power));
}

int Methods::Absolute(int value) {
    // Negating in unsigned arithmetic wraps the smallest int onto itself without overflow.
    return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value;
}

float Methods::Absolute(float value) {
    return std::fabs(value);
}

float Methods::Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Methods::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Methods::ScaleBetween(float value, float originalMin, float originalMax, float rangeMin,
                            float rangeMax) {
    float clamped = Clamp(value, originalMin, originalMax);
    return (rangeMax - rangeMin) * (clamped - originalMin) / (originalMax - originalMin) + rangeMin;
}

bool Methods::Approximately(float value, float number) {
    float tolerance = std::max(1e-6f * std::max(std::fabs(value), std::fabs(number)),
                               8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(number - value) < tolerance;
}

bool Methods::Approximately(glm::vec3 vector3, glm::vec3 other) {
    glm::vec3 d = glm::abs(vector3 - other);
    return d.x < 1.0f && d.y < 1.0f && d.z < 1.0f;
}

bool Methods::IsInteger(const char* str) {
    return str != nullptr && IsInteger(std::string_view(str));
}

bool Methods::IsInteger(std::string_view str) {
    std::size_t i = 0, n = str.size();
    while (i < n && isWhite(str[i]))
        ++i;
    while (n > i && isWhite(str[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (str[i] == '+' || str[i] == '-')) negative = str[i++] == '-';
    if (i == n) return false;
    // Accumulate the magnitude in 64 bits; the int range ends one further on the negative side.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        char c = str[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return false;
    }
    return true;
}

float Methods::ClampAngle(float angle, float min, float max) {
    float a = repeat360(angle);
    float lo = repeat360(min);
    float hi = repeat360(max);

    // An arc that crosses 0/360 (or the fold at 180) compares the other way round.
    bool flip = (lo > 180.0f) != (a > 180.0f);
    bool passes = flip ? fold(a) < fold(lo) : fold(a) > fold(lo);
    if (!passes) a = lo;

    flip = (a > 180.0f) != (hi > 180.0f);
    passes = flip ? fold(a) > fold(hi) : fold(a) < fold(hi);
    if (!passes) a = hi;
    return a;
}

// ---- Vectors -------------------------------------------------------------------------------

glm::vec3 Methods::SetX(glm::vec3 vector, float value) {
    vector.x = value;
    return vector;
}

glm::vec3 Methods::SetY(glm::vec3 vector, float value) {
    vector.y = value;
    return vector;
}

glm::vec3 Methods::SetZ(glm::vec3 vector, float value) {
    vector.z = value;
    return vector;
}
