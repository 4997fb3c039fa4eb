#include "platform/render/StrokeMesh.h"

#include <algorithm>

namespace eng {

namespace {

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void StrokeMesh::build(std::span<const glm::vec2> pts, const StrokeStyle& s) {
    segments.clear();
    caps.clear();
    if (pts.empty()) return;
    const std::size_t n = pts.size();
    // Length along the line at each point, without a scratch array: walked twice instead.
    float total = 0.0f;
    for (std::size_t i = 1; i < n; ++i)
        total += glm::length(pts[i] - pts[i - 1]);
    const float length = total > 0 ? total : 1.0f;
    auto widthAt = [&](float along) {
        return std::max(0.5f, s.widthStart + (s.widthEnd - s.widthStart) * (along / length));
    };
    auto colorAt = [&](float along) { return lerp(s.colorStart, s.colorEnd, along / length); };
    const std::size_t segs = s.closed && n > 2 ? n : n - 1;
    segments.reserve(segs * 6);
    float along = 0.0f;
    for (std::size_t i = 0; i < segs; ++i) {
        const std::size_t j = (i + 1) % n;
        const glm::vec2 d = pts[j] - pts[i];
        const float len = glm::length(d);
        // The closing segment of a closed line runs from the far end back to the start.
        const float alongJ = j == 0 ? 0.0f : along + len;
        if (len >= 1e-4f) {
            const glm::vec2 nrm = glm::vec2(-d.y, d.x) / len;
            const float wa = widthAt(along) * 0.5f, wb = widthAt(alongJ) * 0.5f;
            const Color ca = colorAt(along), cb = colorAt(alongJ);
            const MeshVertex a0{pts[i] + nrm * wa, ca}, a1{pts[i] - nrm * wa, ca};
            const MeshVertex b0{pts[j] + nrm * wb, cb}, b1{pts[j] - nrm * wb, cb};
            for (const MeshVertex& v : {a0, a1, b0, a1, b1, b0})
                segments.push_back(v);
        }
        along += len;
    }
    if (!s.round) return;
    // Joins and caps as discs at every point: the pen-line look of a finger stroke.
    caps.reserve(n);
    along = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
        caps.push_back({pts[i], widthAt(along) * 0.5f, colorAt(along)});
    }
}

void Painter::drawStroke(const StrokeMesh& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.segments.size(); i += 3) {
        const glm::vec2 tri[3] = {mesh.segments[i].pos, mesh.segments[i + 1].pos,
                                  mesh.segments[i + 2].pos};
        fillTriangles(tri, mesh.segments[i].color);
    }
    fillDiscs(mesh.caps);
}

}  // namespace eng
