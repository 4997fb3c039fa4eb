#pragma once
// The run's random numbers, seeded once so that a headless run is reproducible.
#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <string>

namespace eng {

class Random {
  public:
    explicit Random(std::uint64_t seed = 0) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// Uniform in [a, b], both ends included.
    float range(float a, float b);
    /// Uniform in [a, b); a when b <= a.
    int range(int a, int b);
    /// Uniform in [0, 1].
    float value();
    /// A point uniformly inside the unit ball.
    glm::vec3 insideUnitSphere();
    glm::vec2 insideUnitCircle();
    /// 36 lower-case hexadecimal characters 8-4-4-4-12 (version 4 layout).
    std::string guid();
    std::mt19937_64& generator() { return gen_; }

  private:
    std::mt19937_64 gen_;
};

}  // namespace eng
