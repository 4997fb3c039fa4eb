#pragma once
// A polyline's triangles in screen pixels (segments, then round joins and caps), built once and
// drawn with Painter::drawStroke until its points or look change.
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "platform/render/Painter.h"

namespace eng {

struct StrokeMesh {
    /// Vertex triples of the segments, in one colour ramp.
    std::vector<MeshVertex> segments;
    /// Round joins and caps: a disc at every point (none for butt ends).
    std::vector<Disc> caps;

    /// Width and colour run linearly along the length; closed joins the last point to the first.
    void build(std::span<const glm::vec2> points, const StrokeStyle& style);
};

}  // namespace eng
