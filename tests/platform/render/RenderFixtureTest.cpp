// The picture fixture: a sprite, an ink stroke, 500 particles, a bar filled to 0.6 and Chinese
// labels, rendered headless (and in a window when asked) and checked by its features.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PictureChecks.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestFile.h"

namespace eng {
namespace {

using test::hex;
using test::share;

const Color32 kInk = hex(0x232946), kWater = hex(0x3DA9FC), kBlock = hex(0x8BD3DD),
              kPink = hex(0xF582AE), kPaper = hex(0xFAEEDA), kTrack = hex(0xE0D7C6);

// Builds the fixture into an engine whose render service is installed already.
void buildFixture(Engine& e) {
    e.scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) / "render" / "fixture.json");
    auto* water = e.find("Water")->get<DiscBatch>();
    for (int i = 0; i < 500; ++i) {
        glm::vec2 p{e.random().range(-3.2f, -0.4f), e.random().range(-5.9f, -2.6f)};
        Color c = i % 7 == 0 ? Color{0.565f, 0.835f, 1.0f, 1} : Color{0.239f, 0.663f, 0.988f, 1};
        water->discs.push_back({p, 0.1f, c});
    }
    auto& render = e.service<RenderService>();
    auto bar = render.painter().loadTexture("sprites/bar.svg");
    render.addPaintHook(RenderPass::Overlay, 0, [bar](Painter& p) {
        TextStyle title{44, Color{0.137f, 0.161f, 0.275f, 1}, TextAlignH::Center,
                        TextAlignV::Middle};
        p.drawText(title, "关卡 7", {0, 880, 540, 60});
        TextStyle hint{32, Color{0.137f, 0.161f, 0.275f, 1}, TextAlignH::Right, TextAlignV::Middle};
        p.drawText(hint, "提示 : 3", {300, 820, 220, 44});
        RectF meter{120, 780, 300, 24};
        p.fillRoundedRect(meter, 12, Color{0.878f, 0.843f, 0.776f, 1});
        p.drawTextureFilled(*bar, meter, Color::white(), {FillMethod::Horizontal, 0.6f});
    });
}

void expectFixtureLooksRight(const Image& img) {
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    // Paper wash in the empty upper middle.
    EXPECT_GT(share(img, {200, 500, 140, 120}, kPaper, 24), 0.9f);
    // The block sprite near world (-1.6, 3.2): screen (119, 722).
    EXPECT_GT(share(img, {90, 705, 60, 30}, kBlock), 0.5f);
    // Ink stroke: the polyline runs through world (-1, 0) = screen (227, 480).
    EXPECT_GT(share(img, {220, 470, 14, 20}, kInk), 0.1f);
    // Particles fill the pool region at the bottom left.
    EXPECT_GT(share(img, {70, 80, 110, 200}, kWater), 0.5f);
    // The glass outline (ink) at world (1.2, -3.6) = screen (330, 209).
    EXPECT_GT(share(img, {255, 120, 150, 180}, kInk), 0.03f);
    // Bar filled to 0.6: pink up to x = 120 + 180, the empty track after it.
    EXPECT_GT(share(img, {140, 784, 140, 16}, kPink), 0.9f);
    EXPECT_EQ(share(img, {310, 784, 100, 16}, kPink), 0.0f);
    EXPECT_GT(share(img, {310, 784, 100, 16}, kTrack), 0.9f);
    // Labels: ink glyphs inside the title and hint boxes, nothing to the title's sides.
    EXPECT_GT(share(img, {200, 885, 140, 50}, kInk, 60), 0.05f);
    EXPECT_EQ(share(img, {0, 885, 150, 50}, kInk, 60), 0.0f);
    EXPECT_GT(share(img, {380, 822, 140, 40}, kInk, 60), 0.04f);
}

TEST(RenderFixture, HeadlessPictureShowsEveryElement) {
    Engine e(test::fixtureConfig());
    RenderService::install(e, RenderMode::Headless);
    buildFixture(e);
    e.runFrame();
    Image img = e.service<RenderService>().capture();
    expectFixtureLooksRight(img);
    EXPECT_TRUE(e.service<RenderService>().saveScreenshot(::test::testFile("-render-fixture.png")));
    EXPECT_TRUE(std::filesystem::exists(::test::testFile("-render-fixture.png")));
    EXPECT_FALSE(e.log().contains("picture \""));  // every sprite of the fixture loaded
}

// Opens a real window (run under xvfb-run with BRIMFUL_WINDOW_TEST=1); skipped otherwise.
TEST(RenderFixture, WindowDrawsTheSameScene) {
    const char* want = std::getenv("BRIMFUL_WINDOW_TEST");
    if (!want || std::string(want) != "1")
        GTEST_SKIP() << "set BRIMFUL_WINDOW_TEST=1 with a display";
    Engine e(test::fixtureConfig());
    auto& render = RenderService::install(e, RenderMode::Window);
    ASSERT_EQ(render.mode(), RenderMode::Window);
    EXPECT_EQ(e.screen().width, 540);
    EXPECT_EQ(e.screen().height, 960);
    buildFixture(e);
    for (int i = 0; i < 3 && render.pumpEvents(); ++i) {
        e.runFrame(render.frameSeconds());
        render.present();
    }
    expectFixtureLooksRight(render.capture());
    EXPECT_TRUE(render.saveScreenshot(::test::testFile("-render-fixture-window.png")));
}

}  // namespace
}  // namespace eng
