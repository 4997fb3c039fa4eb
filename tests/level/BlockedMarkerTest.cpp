// The blocked-path marker can be seen: it spans the blocked stretch, is thick enough to notice
// and draws over the level's pictures and strokes.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/WorldVisuals.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

TEST(BlockedMarker, SpansTheBlockedStretchThickAndOnTop) {
    GameRun run(3);
    auto& render = eng::RenderService::install(run.e(), eng::RenderMode::Headless);
    auto screen = [&](glm::vec2 w) {
        return eng::Camera::main(run.e())->worldToScreen(glm::vec3(w, 0.0f));
    };
    // Level 1's left peg stands at x = −2.3 up to y = −1.6: drag across it low down.
    run.e().input().feedPointerDown(screen({-2.8f, -3.0f}));
    run.frame(1);
    run.e().input().feedPointerMove(screen({-1.6f, -3.0f}));
    run.frame(1);

    eng::Object& marker = run.at("/Level/Error");
    ASSERT_TRUE(marker.activeSelf());
    auto& view = run.comp<eng::SpriteView>("/Level/Error");
    view.sprite.texture = render.painter().loadTexture(view.sprite.path);
    const glm::vec2 picture = view.worldSize() * glm::vec2(marker.localScale());
    EXPECT_NEAR(picture.x, 1.2f, 0.01f);  // from the last clear point to the finger
    EXPECT_GE(picture.y, 0.1f);           // a line a player sees, not a hair

    // Over the field's pictures and strokes (the win's celebrations may pass over it).
    for (eng::Object* o : run.e().allObjects()) {
        const eng::WorldVisual* v = o->get<eng::SpriteView>();
        if (!v) v = o->get<eng::PolylineView>();
        if (v && o != &marker) {
            EXPECT_LT(v->sortingOrder, view.sortingOrder) << o->path();
        }
    }
}

}  // namespace
