// The particle's picture follows its state, and never its colour: water, lava and gas each get
// their own picture; a heated drop shows the steam picture under the GasCol its heating set.
#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "level/DynamicParticle.h"
#include "level/ParticleGenerator.h"
#include "level/ParticleLook.h"
#include "platform/render/WorldVisuals.h"

namespace {

using level_test::Level;
using S = DynamicParticle::STATES;

// The state is set before any frame runs, so the first frame already sees the particle in the
// state the test asked for.
eng::Object& particleAt(Level& l, glm::vec2 p, S state) {
    eng::Object& o = l.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(p, 0.0f));
    o.get<DynamicParticle>()->SetState(state);
    return o;
}

TEST(ParticleLook, TheTemplateNamesFourDistinctPictures) {
    Level l("particles.json");
    // Switched off before the first frame, in which the tap would otherwise already spawn a drop
    // of its own.
    l.comp<ParticleGenerator>("Tap").setEnabled(false);
    eng::Object& p = particleAt(l, {0.0f, 0.0f}, S::WATER);
    auto* look = p.get<ParticleLook>();
    ASSERT_NE(look, nullptr);
    const std::string paths[] = {look->waterSprite.path, look->lavaSprite.path,
                                 look->gasSprite.path, look->heatedSprite.path};
    // With j below i each pair is compared once, six in all, and the message names the two that
    // clash.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(paths[i].empty()) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(paths[i], paths[j]) << i << " and " << j;
    }
}

TEST(ParticleLook, EachStateIsDrawnWithItsPictureAndTheColourIsLeftAlone) {
    struct Case {
        const char* what;
        S state;
        ParticleLook::Look look;
    };
    // Each state gets its own level, so no particle or picture is carried over from the case
    // before.
    for (Case c : {Case{"water", S::WATER, ParticleLook::Look::Water},
                   Case{"lava", S::LAVA, ParticleLook::Look::Lava},
                   Case{"gas", S::GAS, ParticleLook::Look::Gas}}) {
        SCOPED_TRACE(c.what);
        Level l("particles.json");
        l.comp<ParticleGenerator>("Tap").setEnabled(false);
        // Away from the heater and the floor, so nothing but the state decides.
        eng::Object& p = particleAt(l, {-1.5f, 2.0f}, c.state);
        auto* look = p.get<ParticleLook>();
        auto* view = p.get<eng::SpriteView>();
        // Read before the frame, so the comparison below shows that picking a picture left the
        // tint alone.
        const eng::Color before = view->color;
        l.frame();
        // Checks the choice of look and the picture shown for it separately, so a failure tells
        // which of the two went wrong.
        EXPECT_EQ(ParticleLook::LookOf(*p.get<DynamicParticle>()), c.look);
        EXPECT_EQ(view->sprite.path, look->spriteFor(c.look).path);
        EXPECT_EQ(view->color, before);
    }
}

TEST(ParticleLook, AStateChangeAfterCreationChangesThePicture) {
    Level l("particles.json");
    l.comp<ParticleGenerator>("Tap").setEnabled(false);
    eng::Object& p = particleAt(l, {-1.5f, 2.0f}, S::WATER);
    auto* look = p.get<ParticleLook>();
    auto* view = p.get<eng::SpriteView>();
    l.frame();
    // Must hold before the state changes; otherwise the last check could pass without any change
    // of picture.
    ASSERT_EQ(view->sprite.path, look->waterSprite.path);
    p.get<DynamicParticle>()->SetState(S::GAS);  // as boiling on lava does
    l.frame();
    EXPECT_EQ(view->sprite.path, look->gasSprite.path);
    // Turning to gas by state keeps the white tint. Only heating brings in GasCol, as the next
    // test shows.
    EXPECT_EQ(view->color, eng::Color::white());
}

TEST(ParticleLook, AHeatedParticleShowsSteamInItsGasColour) {
    // Run from both states because heating takes precedence: the look is Heated whether the drop
    // was water or lava.
    for (S state : {S::WATER, S::LAVA}) {
        SCOPED_TRACE(static_cast<int>(state));
        Level l("particles.json");
        l.comp<ParticleGenerator>("Tap").setEnabled(false);
        eng::Object& p = particleAt(l, {2.0f, -3.0f}, state);  // drops onto the Hot heater
        auto* dp = p.get<DynamicParticle>();
        auto* look = p.get<ParticleLook>();
        // Waits up to 90 frames, 1.5 s, for the fall onto the heater and stops on the frame that
        // sets the flag. The assertion after it catches a drop that never got heated.
        for (int i = 0; i < 90 && !dp->gas; ++i)
            l.frame();
        ASSERT_TRUE(dp->gas);
        // One more frame, so the result does not hang on whether the flag or the picture is
        // updated first within a frame.
        l.frame();
        EXPECT_EQ(ParticleLook::LookOf(*dp), ParticleLook::Look::Heated);
        EXPECT_EQ(p.get<eng::SpriteView>()->sprite.path, look->heatedSprite.path);
        EXPECT_EQ(p.get<eng::SpriteView>()->color, dp->GasCol);
    }
}

TEST(ParticleLook, AnEmptyPictureKeepsTheCurrentOne) {
    Level l("particles.json");
    l.comp<ParticleGenerator>("Tap").setEnabled(false);
    eng::Object& p = particleAt(l, {-1.5f, 2.0f}, S::WATER);
    auto* look = p.get<ParticleLook>();
    const std::string water = look->waterSprite.path;
    // Clears the picture on this one drop before it turns to lava. No frame has run by then, so
    // the water picture expected at the end is the one the view already holds.
    look->lavaSprite = {};
    p.get<DynamicParticle>()->SetState(S::LAVA);
    l.frame();
    EXPECT_EQ(p.get<eng::SpriteView>()->sprite.path, water);
}

}  // namespace
