/*
 * Answers pointer questions from the input's current position at each call, keeping no state
 * between calls.
 */
#include "level/PointerQuery.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEvents.h"

bool PointerIsOverObject(eng::Engine& engine, eng::Object* /*go*/) {
    auto* events = engine.findService<eng::UiEvents>();
    // Without the UI event service the pointer counts as over nothing.
    if (!events) return false;
    return !events->raycast(engine.input().pointerPosition()).empty();
}

glm::vec3 PointerWorldPoint(eng::Engine& engine) {
    const glm::vec2 screen = engine.input().pointerPosition();
    eng::Camera* cam = eng::Camera::main(engine);
    if (!cam) return {screen, 0.0f};
    const glm::vec3 w = cam->screenToWorld(screen);
    return {w.x, w.y, cam->object().position().z};
}
