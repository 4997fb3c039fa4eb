/*
 * Builds a small 3D scene on a headless engine, runs one frame and samples single pixels of the
 * captured picture to check the view from above. Sample points are given in world x and z and go
 * through the view's plane mapping and the main camera, so the colours are tested together with
 * the projection.
 */
#include "platform/world3d/TopView3D.h"

#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/world3d/CapsuleMover.h"
#include "platform/world3d/World3D.h"
#include "platform/world3d/World3DBuild.h"

namespace {

bool bluish(eng::Color32 c) {
    return c.b > 150 && c.r < 100;
}
// Cannot hold together with bluish, which needs blue above 150 where this needs it below 110.
bool dark(eng::Color32 c) {
    return c.r < 90 && c.g < 90 && c.b < 110;
}

// The world seen from above on the headless surface: x to the right, z up the picture.
TEST(TopView3D, DrawsTallBoxesDarkAndMoversAsDiscsOnTheXZPlane) {
    eng::EngineConfig cfg = test::testConfig();
    cfg.screen.width = 200;
    cfg.screen.height = 200;
    eng::Engine e{cfg};
    auto& render = eng::RenderService::install(e, eng::RenderMode::Headless);
    auto& camObj = e.createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.add<eng::Camera>().orthographicSize = 5.0f;  // 20 pixels per unit
    e.createObject("Map").add<eng::TopView3D>().showLabels = false;
    test::addFloor(e, 10.0f);
    test::addPillar(e, "Tall", 3.0f, 3.0f, {2.0f, 3.0f, 2.0f});
    auto& walker = e.createObject("Walker");
    walker.setPosition({-3.0f, 0.0f, -3.0f});
    walker.add<eng::CapsuleMover>();
    e.runFrame();

    eng::Image img = render.capture();
    ASSERT_EQ(img.width, 200);
    auto at = [&](float x, float z) {
        glm::vec2 p = eng::Camera::main(e)->worldToScreen(eng::TopView3D::planePoint({x, 0, z}));
        return img.at(int(p.x), int(p.y));
    };
    EXPECT_TRUE(dark(at(3.0f, 3.0f))) << "the tall box, upper right";
    EXPECT_FALSE(dark(at(-3.0f, 3.0f))) << "bare floor";
    EXPECT_TRUE(bluish(at(-3.25f, -3.0f))) << "the mover, lower left (beside its heading mark)";
    EXPECT_FALSE(bluish(at(3.0f, -3.0f)));
    // Bypasses the camera mapping: at 20 pixels per unit the box at (3, 3) lies 60 pixels right of
    // and above the centre (100, 100), so row numbers grow upwards.
    EXPECT_TRUE(dark(img.at(100 + 60, 100 + 60))) << "+z is up the picture";
}

}  // namespace
