/*
 * Answers pointer questions for game code by passing the input's pointer position on to the UI ray
 * cast or to the main camera.
 */
#include "platform/ui/PointerQuery.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEvents.h"

namespace eng {

bool pointerIsOverUi(Engine& engine) {
    auto* events = engine.findService<UiEvents>();
    // Looked up, not added: the first canvas adds the service, so without it no element can be
    // hit.
    if (!events) return false;
    return !events->raycast(engine.input().pointerPosition()).empty();
}

glm::vec3 pointerWorldPoint(Engine& engine) {
    return screenWorldPoint(engine, engine.input().pointerPosition());
}

glm::vec3 screenWorldPoint(Engine& engine, glm::vec2 screen) {
    Camera* cam = Camera::main(engine);
    if (!cam) return {screen, 0.0f};
    const glm::vec3 w = cam->screenToWorld(screen);
    return {w.x, w.y, cam->object().position().z};
}

}  // namespace eng
