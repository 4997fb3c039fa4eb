/*
 * Converts between world units and screen pixels for an orthographic view, and finds the main
 * camera. The member conversions feed the object's position and the engine's screen to the static
 * ones, which share a single scale. Enabling joins the render service's list, and disabling or
 * destruction leaves it.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/render/RenderService.h"

namespace eng {

namespace {
// The visible height is twice orthoSize: 1080 pixels at size 5 give 108 pixels per unit. The lower
// bound keeps a zero or negative size from dividing by zero or flipping the picture.
float ppu(float orthoSize, const Screen& s) {
    return float(s.height) / (2.0f * std::max(orthoSize, 1e-6f));
}
}  // namespace

glm::vec2 Camera::worldToScreen(glm::vec2 cameraPos, float orthoSize, const Screen& s,
                                glm::vec2 world) {
    return (world - cameraPos) * ppu(orthoSize, s) +
           glm::vec2(float(s.width), float(s.height)) * 0.5f;
}

glm::vec2 Camera::screenToWorld(glm::vec2 cameraPos, float orthoSize, const Screen& s,
                                glm::vec2 screen) {
    return (screen - glm::vec2(float(s.width), float(s.height)) * 0.5f) / ppu(orthoSize, s) +
           cameraPos;
}

float Camera::pixelsPerUnit() const {
    return ppu(orthographicSize, engine().screen());
}

glm::vec2 Camera::worldToScreen(glm::vec3 world) const {
    return worldToScreen(glm::vec2(object().position()), orthographicSize, engine().screen(),
                         glm::vec2(world));
}

glm::vec3 Camera::screenToWorld(glm::vec2 screen) const {
    return glm::vec3(
        screenToWorld(glm::vec2(object().position()), orthographicSize, engine().screen(), screen),
        0.0f);
}

glm::vec2 Camera::viewSize() const {
    const Screen& s = engine().screen();
    float h = 2.0f * orthographicSize;
    // A screen of no height gives a square view instead of a division by zero.
    return {s.height > 0 ? h * float(s.width) / float(s.height) : h, h};
}

Camera::~Camera() {
    // Leaving here too keeps the list from holding a pointer to a destroyed camera.
    if (list_) list_->leave(*this);
}

void Camera::onEnable() {
    if (auto* render = engine().findService<RenderService>()) render->join(*this);
}

void Camera::onDisable() {
    if (list_) list_->leave(*this);
}

Camera* Camera::main(Engine& engine) {
    if (auto* render = engine.findService<RenderService>())
        if (Camera* c = render->mainCamera()) return c;
    // No render service, or no camera has joined its list yet: look through every object.
    Camera* first = nullptr;
    for (Camera* c : engine.findAllOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

}  // namespace eng
