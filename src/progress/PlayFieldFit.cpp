#include "progress/PlayFieldFit.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/WorldVisuals.h"
#include "progress/CameraController.h"

void PlayFieldFit::onStart() {
    if (eng::Object* f = floor.get()) floorWidth_ = f->localScale().x;
    fit();
}

void PlayFieldFit::onLateFrame() {
    const eng::Screen& s = engine().screen();
    // Again while the background's picture had not loaded (its size was unknown).
    if (glm::ivec2(s.width, s.height) != fittedFor_ || !backgroundFitted_) fit();
}

void PlayFieldFit::fit() {
    const eng::Screen& s = engine().screen();
    fittedFor_ = {s.width, s.height};
    auto* cam = object().get<eng::Camera>();
    if (!cam || s.width <= 0 || s.height <= 0) return;
    // A new shape after the start (a resize): the fitter's table first, as at a start.
    if (auto* fitter = object().get<CameraController>(); fitter && fittedOnce_)
        fitter->SetAspectRatioGameScene();
    fittedOnce_ = true;
    const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    cam->orthographicSize =
        std::max({cam->orthographicSize, fieldHalfSize.y, fieldHalfSize.x / aspect});
    const glm::vec2 half{cam->orthographicSize * aspect, cam->orthographicSize};

    // The background (the camera's first child) covers the view with a little to spare.
    backgroundFitted_ = true;
    if (object().childCount() > 0) {
        eng::Object& bg = object().child(0);
        if (auto* view = bg.get<eng::SpriteView>()) {
            // Loaded now rather than at its first drawing: a headless run draws only its last
            // frame.
            auto* render = engine().findService<eng::RenderService>();
            if (render && !view->sprite.path.empty() &&
                (!view->sprite.texture || view->sprite.texture->path() != view->sprite.path))
                view->sprite.texture = render->painter().loadTexture(view->sprite.path);
            const glm::vec2 size = view->worldSize();
            backgroundFitted_ = size.x > 0.0f && size.y > 0.0f;
            if (backgroundFitted_) {
                const glm::vec3 sc = bg.localScale();
                bg.setLocalScale({std::max(sc.x, 2.04f * half.x / size.x),
                                  std::max(sc.y, 2.04f * half.y / size.y), sc.z});
            }
        }
    }
    if (eng::Object* f = floor.get()) {
        const glm::vec3 sc = f->localScale();
        const float across = 2.0f * (half.x + std::abs(object().position().x - f->position().x));
        f->setLocalScale({std::max(floorWidth_, across + 0.5f), sc.y, sc.z});
    }
}

void registerPlayFieldFit(eng::Registry& registry) {
    registry.add<PlayFieldFit>("PlayFieldFit")
        .field("fieldHalfSize", &PlayFieldFit::fieldHalfSize)
        .field("floor", &PlayFieldFit::floor);
}
