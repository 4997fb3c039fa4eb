// The road of one level on the road fixture, driven by an input script: a stroke drawn under the
// tap, the simulation starting at its release, one particle per frame for 2.25 s, and the water
// coming to rest on the stroke.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LevelTestUtil.h"
#include "level/GamePlayManager.h"
#include "level/LineMaker.h"
#include "level/LostDrops.h"
#include "level/ParticleGenerator.h"
#include "platform/automation/Script.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/PictureChecks.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"

namespace {

using level_test::Level;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LevelRoad, AScriptedStrokeUnderTheTapCatchesTheWater) {
    Level l;
    auto script = eng::Script::parse(readFile(level_test::fixture("road_stroke.jsonl")), "stroke");
    script.worldToScreen = [&l](glm::vec2 w) { return l.screen(w); };

    auto& gm = l.comp<GamePlayManager>("GameManager");
    auto& lm = l.comp<LineMaker>("GameManager");
    auto& tap = l.comp<ParticleGenerator>("Tap");
    int releaseFrame = -1, firstSpawnFrame = -1, lastSpawnFrame = -1, particles = 0;
    for (int frame = 0; frame < 420; ++frame) {
        script.feed(l.e());
        l.frame();
        if (releaseFrame < 0 && l.e().input().pointerUp()) {
            releaseFrame = frame;
            EXPECT_EQ(gm.clickCont, 1);
        }
        if (releaseFrame < 0) {
            EXPECT_FALSE(tap.enabled());  // nothing pours before the release
            EXPECT_EQ(gm.clickCont, 0);
        }
        // Poured so far: drops that fell off the road's ends are removed on the way down.
        const auto* lost = l.e().findService<LostDrops>();
        const int now = l.countNamed("DynamicParticle") + (lost ? lost->removed() : 0);
        if (now > particles) {
            ASSERT_EQ(now, particles + 1) << "frame " << frame;
            if (firstSpawnFrame < 0) firstSpawnFrame = frame;
            lastSpawnFrame = frame;
        }
        particles = now;
    }
    ASSERT_GE(releaseFrame, 0);
    EXPECT_EQ(firstSpawnFrame, releaseFrame + 1);  // the tap's first frame after being enabled
    EXPECT_NEAR(lastSpawnFrame - firstSpawnFrame + 1, 135, 1);
    EXPECT_NEAR(particles, 135, 1);

    // The stroke fell as one body and still holds its segments; its ink is in the label.
    ASSERT_EQ(lm.allLines.size(), 1u);
    eng::Object& line = lm.allLines[0]->object();
    EXPECT_GT(line.childCount(), 15);
    const float inkLeft = gm.inkLevel();
    EXPECT_LT(inkLeft, 1.0f - 2.5f / 25.0f);
    EXPECT_EQ(l.comp<eng::UiLabel>("Canvas/PenPercent").text,
              std::to_string(static_cast<int>(std::floor(inkLeft * 100.0f))) + " %");

    // The water rests on the fallen stroke: many particles touch one of its segments.
    auto touchesStroke = [&line](glm::vec2 p) {
        for (eng::Object* seg : line.children()) {
            auto* box = seg->get<eng::BoxShape2D>();
            if (!box || !box->enabled()) continue;
            const glm::vec2 c(seg->position());
            const glm::vec2 along(seg->right());
            const glm::vec2 d = p - c;
            const float u = glm::clamp(glm::dot(d, along), -box->size().x / 2, box->size().x / 2);
            if (glm::length(d - along * u) < 0.08f + 0.05f + 0.02f) return true;
        }
        return false;
    };
    int onStroke = 0;
    for (eng::Object* o : l.e().allObjects())
        if (o->name() == "DynamicParticle" && touchesStroke(glm::vec2(o->position()))) ++onStroke;
    EXPECT_GE(onStroke, 8);
}

// The picture while the tap pours onto the drawn stroke: water, the ink stroke and the ink bar.
TEST(LevelRoad, PictureWhilePouringShowsWaterOnTheStroke) {
    Level l("");
    auto& render = eng::RenderService::install(l.e(), eng::RenderMode::Headless);
    eng::UiEvents::of(l.e()).connect(render);
    l.e().scenes().loadFileNow(level_test::fixture("road.json"));
    auto script = eng::Script::parse(readFile(level_test::fixture("road_stroke.jsonl")), "stroke");
    script.worldToScreen = [&l](glm::vec2 w) { return l.screen(w); };
    for (int frame = 0; frame < 110; ++frame) {
        script.feed(l.e());
        l.frame();
    }
    eng::Image img = render.capture();
    ASSERT_EQ(img.width, 540);
    // Kept for a look when the checks below fail.
    EXPECT_TRUE(render.saveScreenshot(::testing::TempDir() + "level-road.png"));
    const eng::Color32 water = eng::test::hex(0x3DA9FC), ink = eng::test::hex(0x232946),
                       pink = eng::test::hex(0xF582AE);
    // The stream under the tap (world x -1.2: screen x 155) and water somewhere in the play field.
    EXPECT_GT(eng::test::share(img, {135, 200, 40, 320}, water, 40), 0.05f);
    EXPECT_GT(eng::test::share(img, {0, 0, 540, 960}, ink, 30), 0.01f);
    // The ink bar at the top, partly spent.
    EXPECT_GT(eng::test::share(img, {125, 900, 100, 20}, pink, 40), 0.5f);
    EXPECT_FALSE(l.e().log().contains("picture \""));  // every level sprite loaded
}

}  // namespace
