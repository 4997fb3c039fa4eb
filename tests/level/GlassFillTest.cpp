// The glass of a real level: counting, the win at the 71st particle, stars by ink, what the win
// saves two seconds later, the spill zone and the beaker picture.
#include "level/GlassFill.h"

#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "level/GamePlayManager.h"
#include "level/GlassOut.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/UiImage.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

struct GlassLevel : ::testing::Test {
    GameRun run{3};  // level "1"
    GlassFill& fill = run.comp<GlassFill>("/Glass/Inner");
    GamePlayManager& gm = run.comp<GamePlayManager>("/Level/GameManager");

    eng::CircleShape2D& particle(const std::string& tag = "DynamicParticle") {
        eng::Object& o = run.e().createObject("DynamicParticle");
        o.setTag(tag);
        o.setPosition({-2.5f, 3.0f, 0.0f});  // far from everything: only direct calls reach it
        auto& body = o.add<eng::Body2D>();
        body.setVelocity({4.0f, -8.0f});
        return o.add<eng::CircleShape2D>();
    }
    void pour(int n) {
        for (int i = 0; i < n; ++i)
            fill.onTriggerEnter(particle());
    }
    std::string face() { return run.at("/Glass/Face").get<eng::SpriteView>()->sprite.path; }
    void setInk(float ink) { gm.PenCapacity->setFillAmount(ink); }
    bool panelStar(int i) { return gm.LevComp->child(i).activeSelf(); }
};

TEST_F(GlassLevel, TheSeventyFirstParticleWinsAndTheSeventiethDoesNot) {
    pour(1);
    EXPECT_EQ(face(), "sprites/glass/face_surprised.svg");
    pour(69);
    EXPECT_EQ(fill.trigCont, 70);
    EXPECT_TRUE(fill.canContinue);
    run.frame(200);
    EXPECT_FALSE(gm.LevComp->activeSelf());
    EXPECT_EQ(run.calls("ADShowChaPing"), 0);

    pour(1);
    EXPECT_FALSE(fill.canContinue);
    EXPECT_EQ(face(), "sprites/glass/face_happy.svg");
    EXPECT_TRUE(run.comp<eng::CelebrationEffect>("/Level/Main Camera/Confetti").isPlaying());
    EXPECT_TRUE(run.comp<eng::CelebrationEffect>("/Level/Main Camera/Burst").isPlaying());
    pour(20);  // later particles are counted but win nothing more
    EXPECT_EQ(fill.trigCont, 91);

    // Two seconds of game time later, exactly once: interstitial, saved win, panel.
    run.frame(119);
    EXPECT_EQ(run.calls("ADShowChaPing"), 0);
    run.frame(1);
    EXPECT_EQ(run.calls("ADShowChaPing"), 1);
    EXPECT_TRUE(gm.LevComp->activeSelf());
    run.frame(300);
    EXPECT_EQ(run.calls("ADShowChaPing"), 1);
}

TEST_F(GlassLevel, ACountedParticleIsCalmedAndNeverCountedAgain) {
    eng::CircleShape2D& p = particle();
    fill.onTriggerEnter(p);
    EXPECT_EQ(p.object().tag(), "InGlassWater");
    EXPECT_FLOAT_EQ(p.attachedBody()->gravityScale(), 0.3f);
    EXPECT_EQ(p.attachedBody()->velocity(), glm::vec2(1.0f, -2.0f));

    // It spills out over the rim (full gravity again) and falls back in.
    run.comp<GlassOut>("/Glass/Outline").onTriggerEnter(p);
    EXPECT_FLOAT_EQ(p.attachedBody()->gravityScale(), 1.0f);
    EXPECT_EQ(p.object().tag(), "InGlassWater");
    fill.onTriggerEnter(p);
    EXPECT_EQ(fill.trigCont, 1);

    // Only free particles count; the spill zone leaves uncounted ones alone.
    eng::CircleShape2D& stroke = particle("Line");
    fill.onTriggerEnter(stroke);
    run.comp<GlassOut>("/Glass/Outline").onTriggerEnter(particle());
    EXPECT_EQ(fill.trigCont, 1);
    EXPECT_EQ(stroke.object().tag(), "Line");
}

TEST_F(GlassLevel, StarsFollowTheInkLeftAtTheWinAndTheSavedWinReplacesTheLastOne) {
    run.prefs->setInt("Star1", 3);
    setInk(0.5f);
    pour(71);
    setInk(0.9f);  // ink after the win changes nothing
    run.frame(121);
    EXPECT_EQ(fill.Star, 1);
    EXPECT_EQ(run.prefs->getInt("Star1", -1), 1);  // lower than before, still written
    // Level 1 is build index 3: the key of level 2 unlocks.
    EXPECT_EQ(run.prefs->getInt("2", 0), 1);
    EXPECT_FALSE(run.prefs->hasKey("3"));
    EXPECT_FALSE(run.prefs->hasKey("4"));
}

TEST(GlassFileLevel, ALevelFromAFileLeavesTheStarsOfTheLevelOfItsNameAlone) {
    GameRun run(1, "file");  // the main menu
    run.prefs->setInt("Star1", 3);
    // Level 1's own file, loaded as a player's level would be: named "1", outside the list.
    run.e().scenes().loadFileNow(run.e().assetsDir() / "scenes" / "1.json");
    run.frame();
    auto& gm = run.comp<GamePlayManager>("/Level/GameManager");
    gm.PenCapacity->setFillAmount(0.1f);
    auto& fill = run.comp<GlassFill>("/Glass/Inner");
    for (int i = 0; i < GlassFill::kWinCount; ++i) {
        eng::Object& o = run.e().createObject("p");
        o.setTag("DynamicParticle");
        o.add<eng::Body2D>();
        fill.onTriggerEnter(o.add<eng::CircleShape2D>());
    }
    run.frame(121);
    ASSERT_TRUE(gm.LevComp->activeSelf());
    EXPECT_EQ(run.prefs->getInt("Star1", -1), 3);
    EXPECT_FALSE(run.prefs->hasKey("2"));
}

TEST(GlassStars, InkLevelsGiveTheAwardedStars) {
    const struct {
        float ink;
        int stars;
    } cases[] = {{1.0f, 3}, {0.76f, 3}, {0.75f, 2}, {0.51f, 2},
                 {0.5f, 1}, {0.26f, 1}, {0.25f, 0}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GlassFill::StarsFor(c.ink), c.stars) << "ink " << c.ink;
}

TEST(GlassPanel, ThePanelShowsAsManyStarImagesAsStars) {
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE("stars " + std::to_string(stars));
        GameRun run(3, std::to_string(stars));
        auto& gm = run.comp<GamePlayManager>("/Level/GameManager");
        const float inks[] = {0.2f, 0.4f, 0.6f, 0.9f};
        gm.PenCapacity->setFillAmount(inks[stars]);
        auto& fill = run.comp<GlassFill>("/Glass/Inner");
        for (int i = 0; i < GlassFill::kWinCount; ++i) {
            eng::Object& o = run.e().createObject("p");
            o.setTag("DynamicParticle");
            o.add<eng::Body2D>();
            fill.onTriggerEnter(o.add<eng::CircleShape2D>());
        }
        run.frame(121);
        ASSERT_TRUE(gm.LevComp->activeSelf());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gm.LevComp->child(i).activeSelf(), i < stars) << "star image " << i;
        EXPECT_EQ(run.prefs->getInt("Star1", -1), stars);
        EXPECT_EQ(run.prefs->getInt("2", 0), 1);  // a 0-star win unlocks too
    }
}

TEST(GlassBeaker, TheBeakerReplacesTheGlassPictureUnlessTheSceneBringsOne) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own beaker" : "no beaker");
        level_test::Level l(own ? "glass_own_beaker.json" : "glass_plain.json");
        l.frame();
        eng::Object& glass = l.at("Glass");
        int beakers = 0;
        for (eng::Object* c : glass.children())
            beakers += c->name() == "烧杯";
        EXPECT_EQ(beakers, 1);
        EXPECT_EQ(l.comp<eng::SpriteView>("Glass/Outline").enabled(), own);
        // The walls share the water material, inactive ones too.
        for (const char* wall :
             {"Glass/Outline/Left", "Glass/Outline/Right", "Glass/Outline/Bottom"}) {
            auto m = l.comp<eng::CapsuleShape2D>(wall).material();
            ASSERT_TRUE(m) << wall;
            EXPECT_EQ(m->path(), "WaterPhysMat");
        }
    }
}

}  // namespace
