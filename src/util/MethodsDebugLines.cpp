/*
 * Collects coloured line segments per engine and, once connected to the paint hooks, strokes them
 * through the main camera. Adding and reading both compare the stored frame number with the clock,
 * so no end-of-frame step is needed to expire old lines.
 */
#include "util/MethodsDebugLines.h"

#include <array>

#include "platform/render/Camera.h"
#include "platform/render/Painter.h"

MethodsDebugLines& MethodsDebugLines::of(eng::Engine& engine) {
    if (auto* s = engine.findService<MethodsDebugLines>()) return *s;
    return engine.addService(std::make_unique<MethodsDebugLines>(engine));
}

bool MethodsDebugLines::current() const {
    return frame_ == engine_.time().frameCount();
}

void MethodsDebugLines::line(glm::vec3 from, glm::vec3 to, eng::Color color) {
    if (!current()) {
        // The first line of a new frame drops the older ones; later lines of that frame are
        // appended.
        lines_.clear();
        frame_ = engine_.time().frameCount();
    }
    lines_.push_back({from, to, color});
}

void MethodsDebugLines::ray(glm::vec3 from, glm::vec3 directionTimesLength, eng::Color color) {
    line(from, from + directionTimesLength, color);
}

const std::vector<MethodsDebugLines::Line>& MethodsDebugLines::lines() const {
    // Stale lines may still sit in lines_, so readers get this shared empty list, which outlives
    // the call as the returned reference requires.
    static const std::vector<Line> kNone;
    return current() ? lines_ : kNone;
}

void MethodsDebugLines::connect(eng::PaintHooks& hooks) {
    // Above the world renderers and the UI's world-pass canvases.
    hooks.addPaintHook(eng::RenderPass::World, 1000, [this](eng::Painter& painter) {
        // Looked up at every paint, so a change of main camera is followed.
        eng::Camera* camera = eng::Camera::main(engine_);
        if (!camera) return;
        for (const Line& l : lines()) {
            std::array<glm::vec2, 2> points{camera->worldToScreen(l.from),
                                            camera->worldToScreen(l.to)};
            eng::StrokeStyle style;
            style.widthStart = style.widthEnd = 2.0f;
            style.colorStart = style.colorEnd = l.color;
            style.round = false;
            painter.drawPolyline(points, style);
        }
    });
}
