/*
 * Checks how a camera maps between world units and screen pixels, and which camera counts as the
 * main one. The conversions are first tried as static functions on plain numbers, then through a
 * component that takes its position from its object and its screen size from the engine. The
 * main-camera test walks one engine through a series of tag, activity and lifetime changes, so
 * each expectation depends on the steps before it.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"

namespace eng {
namespace {

struct ConversionCase {
    const char* name;
    Screen screen;
    glm::vec2 cameraPos;
    float orthoSize;
    glm::vec2 world;
    glm::vec2 screenPx;
};

TEST(Camera, ConvertsBetweenWorldAndScreenBothWays) {
    // Screen y grows upward from the bottom-left corner, and orthoSize is half the visible height.
    // In the landscape case 540 / (2 * 2.7) gives 100 pixels per unit, so world (1, -1) lands 100
    // right of and 100 below the centre (480, 270), at (580, 170).
    const ConversionCase cases[] = {
        {"centre", {540, 960}, {0, 0}, 5, {0, 0}, {270, 480}},
        {"top edge is ortho size up", {540, 960}, {0, 0}, 5, {0, 5}, {270, 960}},
        {"bottom-left corner", {540, 960}, {0, 0}, 5, {-2.8125f, -5}, {0, 0}},
        {"moved camera", {1080, 1920}, {2, 1}, 6.35f, {2, 1}, {540, 960}},
        {"landscape", {960, 540}, {0, 0}, 2.7f, {1, -1}, {580, 170}},
    };
    for (const ConversionCase& c : cases) {
        glm::vec2 s = Camera::worldToScreen(c.cameraPos, c.orthoSize, c.screen, c.world);
        EXPECT_NEAR(s.x, c.screenPx.x, 1e-3) << c.name;
        EXPECT_NEAR(s.y, c.screenPx.y, 1e-3) << c.name;
        glm::vec2 w = Camera::screenToWorld(c.cameraPos, c.orthoSize, c.screen, c.screenPx);
        EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.name;
        EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.name;
    }
}

TEST(Camera, ComponentUsesItsObjectAndTheEngineScreen) {
    Engine e;
    e.screen() = {1080, 1920};
    auto& cam = e.createObject("Cam").add<Camera>();
    cam.orthographicSize = 6.35f;
    cam.object().setPosition({1, 2, -10});
    EXPECT_NEAR(cam.pixelsPerUnit(), 1920 / 12.7f, 1e-3);
    glm::vec2 s = cam.worldToScreen({1, 2 + 6.35f, 0});
    EXPECT_NEAR(s.y, 1920, 1e-2);
    glm::vec3 w = cam.screenToWorld({0, 0});
    // Pixel 0 is the left edge: half the height, 6.35, times the aspect 1080 / 1920 is about 3.57,
    // so x is about 1 - 3.57 = -2.57.
    EXPECT_NEAR(w.x, 1 - 6.35f * 1080 / 1920, 1e-4);
    EXPECT_NEAR(cam.viewSize().x, 12.7f * 1080 / 1920, 1e-4);
}

TEST(Camera, MainIsTheFirstTaggedActiveCameraElseTheFirstActive) {
    // Found by searching the objects without a render service, from its camera list with one;
    // a service that arrives after the cameras finds the ones already there.
    enum class Service { None, First, Late };
    for (Service when : {Service::None, Service::First, Service::Late}) {
        SCOPED_TRACE(int(when));
        Engine e;
        if (when == Service::First) RenderService::install(e, RenderMode::Headless);
        EXPECT_EQ(Camera::main(e), nullptr);
        auto& plain = e.createObject("Plain").add<Camera>();
        EXPECT_EQ(Camera::main(e), &plain);
        auto& hidden = e.createObject("Hidden").add<Camera>();
        hidden.object().setTag("MainCamera");
        hidden.object().setActive(false);
        auto& off = e.createObject("Off").add<Camera>();
        off.object().setTag("MainCamera");
        off.setEnabled(false);
        if (when == Service::Late) RenderService::install(e, RenderMode::Headless);
        EXPECT_EQ(Camera::main(e), &plain);
        auto& tagged = e.createObject("Tagged").add<Camera>();
        tagged.object().setTag("MainCamera");
        EXPECT_EQ(Camera::main(e), &tagged);
        // Both cameras are now tagged and active; hidden wins because it was created before
        // tagged.
        hidden.object().setActive(true);
        EXPECT_EQ(Camera::main(e), &hidden);
        hidden.object().setTag("Untagged");  // tags are read at each call
        EXPECT_EQ(Camera::main(e), &tagged);
        e.destroy(tagged.object());  // gone at once for lookups, freed at the frame's end
        EXPECT_EQ(Camera::main(e), &plain);
        // Enabling the tagged camera is enough to beat plain, which is older but has no tag.
        off.setEnabled(true);
        EXPECT_EQ(Camera::main(e), &off);
        e.runFrame();
        e.destroyNow(off.object());
        EXPECT_EQ(Camera::main(e), &plain);
    }
}

}  // namespace
}  // namespace eng
