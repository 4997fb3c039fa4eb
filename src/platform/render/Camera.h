#pragma once
// An orthographic 2D camera: it looks down -z from its object's position.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Screen.h"

namespace eng {

class RenderService;

class Camera : public Component {
  public:
    /// Half the visible height in world units.
    float orthographicSize = 5.0f;
    Color background{0.996f, 0.965f, 0.894f, 1.0f};  // the paper wash

    /// Screen pixels per world unit for the current screen.
    float pixelsPerUnit() const;
    /// World point to screen pixels (bottom-left origin, y up).
    glm::vec2 worldToScreen(glm::vec3 world) const;
    /// Screen pixels to a world point on the camera's z = 0 plane.
    glm::vec3 screenToWorld(glm::vec2 screen) const;
    /// Visible world width and height.
    glm::vec2 viewSize() const;

    /// The first active, enabled camera tagged "MainCamera", else the first active camera.
    static Camera* main(Engine& engine);

    ~Camera() override;
    // Joining and leaving RenderService's camera list, which Camera::main reads.
    void onEnable() final;
    void onDisable() final;

    /// The same conversions for an explicit screen (for tests and offscreen targets).
    static glm::vec2 worldToScreen(glm::vec2 cameraPos, float orthoSize, const Screen& s,
                                   glm::vec2 world);
    static glm::vec2 screenToWorld(glm::vec2 cameraPos, float orthoSize, const Screen& s,
                                   glm::vec2 screen);

  private:
    friend class RenderService;
    RenderService* list_ = nullptr;
    std::uint64_t creation_ = 0;
};

}  // namespace eng
