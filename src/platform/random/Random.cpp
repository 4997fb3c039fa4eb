/*
 * Draws floats, integers, points and identifiers from one shared 64-bit Mersenne Twister, so
 * results depend on the seed and on the order of earlier calls.
 */
#include "platform/random/Random.h"

namespace eng {

float Random::value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    constexpr std::uint32_t kSteps = (1u << 24) - 1;
    // The top 24 bits are kept because a float holds any 24-bit integer exactly.
    std::uint32_t bits = static_cast<std::uint32_t>(gen_() >> 40);
    return static_cast<float>(bits) / static_cast<float>(kSteps);
}

float Random::range(float a, float b) {
    return a + (b - a) * value();
}

int Random::range(int a, int b) {
    // An empty range returns without a draw, leaving the sequence where it was.
    if (b <= a) return a;
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(gen_);
}

glm::vec3 Random::insideUnitSphere() {
    // Points are drawn in the cube and rejected outside the ball, so the number of draws varies.
    while (true) {
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::insideUnitCircle() {
    while (true) {
        glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

std::string Random::guid() {
    static const char* kHex = "0123456789abcdef";
    std::uint64_t hi = gen_(), lo = gen_();
    hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);  // RFC variant
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 32; ++i) {
        std::uint64_t word = i < 16 ? hi : lo;
        // Digits go from high to low: i = 0 shifts by 60, i = 15 by 0.
        int shift = 60 - 4 * (i % 16);
        s.push_back(kHex[(word >> shift) & 0xF]);
        if (i == 7 || i == 11 || i == 15 || i == 19) s.push_back('-');
    }
    return s;
}

}  // namespace eng
