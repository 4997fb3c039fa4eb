#pragma once
// Orientation helpers shared by movers, agents and behaviours: forward is local +z, up is +y.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

/// v / |v|, or the zero vector when |v| is not above 0.00001.
inline glm::vec3 normalizedOrZero(glm::vec3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

/// The orientation whose forward axis points along dir with world up kept upward; the identity
/// for a zero direction.
inline glm::quat lookRotation(glm::vec3 dir) {
    float len = glm::length(dir);
    if (!(len > 1e-5f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = dir / len;
    glm::vec3 r = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f);
    if (glm::length(r) < 1e-6f)  // straight up or down: any heading will do
        return glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), f);
    r = glm::normalize(r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
}

/// Shortest-arc interpolation with its factor clamped to 0..1.
inline glm::quat slerpClamped(glm::quat from, glm::quat to, float t) {
    return glm::normalize(glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f)));
}

/// Angle between two orientations in degrees (0..180).
inline float angleBetween(glm::quat a, glm::quat b) {
    float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

/// Turns from toward to by at most maxDegrees.
inline glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    float angle = angleBetween(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) return glm::normalize(to);
    return slerpClamped(from, to, std::max(0.0f, maxDegrees) / angle);
}

/// A turn about the vertical axis by degrees (positive turns +z toward +x).
inline glm::quat turnAboutY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace eng
