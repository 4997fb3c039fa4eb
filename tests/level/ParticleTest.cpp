// Taps and particles: one spawn per frame for 2.25 s, the particle template, the state entry
// effects, boiling on lava, heating by "Hot" objects and the linear shrink.
#include <gtest/gtest.h>

#include "LevelTestUtil.h"
#include "level/DynamicParticle.h"
#include "level/LostDrops.h"
#include "level/ParticleGenerator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/WorldVisuals.h"

namespace {

using level_test::Level;
using S = DynamicParticle::STATES;

// Particles poured so far: those still there and those removed once they left the level.
int liveParticles(Level& l) {
    // Without the service nothing has been counted as removed, so null adds 0. Adding the removed
    // drops keeps the total from dipping when one leaves the level, which would upset the
    // frame-by-frame differences below.
    const auto* lost = l.e().findService<LostDrops>();
    return l.countNamed("DynamicParticle") + (lost ? lost->removed() : 0);
}

// The reference is good only while the particle lives. Tests that wait for its removal hold an
// eng::Ref and ask that instead.
eng::Object& particleAt(Level& l, glm::vec2 p, S state = S::WATER) {
    eng::Object& o = l.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(p, 0.0f));
    o.get<DynamicParticle>()->SetState(state);
    return o;
}

TEST(ParticleGenerator, EmitsOncePerFrameFromItsFirstFrameFor225Seconds) {
    Level l("particles.json");
    auto& tap = l.comp<ParticleGenerator>("Tap");
    std::vector<int> counts;
    // 150 frames are 2.5 s, a quarter of a second more than the tap runs, so the end of the
    // pouring falls inside the record.
    for (int i = 0; i < 150; ++i) {
        l.frame();
        counts.push_back(liveParticles(l));
    }
    EXPECT_EQ(counts[0], 1);  // the first frame spawns at once
    int frames = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        const int added = counts[i] - counts[i - 1];
        ASSERT_TRUE(added == 0 || added == 1) << "frame " << i;
        if (added == 1) {
            // Counts the spawns after the first and must keep pace with i. If frame 3 added
            // nothing and frame 4 did, frames would be 3 against i = 4 and the test would stop.
            ++frames;
            ASSERT_EQ(static_cast<int>(i), frames) << "a frame without a spawn while running";
        }
    }
    // 2.25 s at 60 frames per second, and nothing after the close.
    EXPECT_GE(counts.back(), 135);
    // 2.25 * 60 is 135; one more is allowed for rounding in the summed frame times.
    EXPECT_LE(counts.back(), 136);
    EXPECT_FALSE(tap.enabled());
    EXPECT_FALSE(l.comp<eng::AudioSource>("Tap").isPlaying());
    l.frame(30);
    EXPECT_EQ(liveParticles(l), counts.back());
    // Each copy sits under the given parent, near the tap, as water, with the lifetime handed on.
    eng::Object& pool = l.at("Pool");
    // Equal only if every living copy hangs under the pool, since the total also counts copies
    // found elsewhere by name.
    ASSERT_EQ(pool.childCount() + l.e().findService<LostDrops>()->removed(), counts.back());
    eng::Object& first = pool.child(0);
    EXPECT_EQ(first.tag(), "DynamicParticle");
    EXPECT_EQ(first.get<DynamicParticle>()->currentState, S::WATER);
    EXPECT_FLOAT_EQ(first.get<DynamicParticle>()->particleLifeTime, 3.0f);
    EXPECT_GT(first.position().x, -2.0f);  // pushed right by the force
}

TEST(ParticleTemplate, IsASolidDynamicBodyOfAboutUnitMass) {
    Level l("particles.json");
    eng::Object& p = particleAt(l, {0.0f, 0.0f});
    EXPECT_EQ(p.tag(), "DynamicParticle");
    auto* body = p.get<eng::Body2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->bodyType(), eng::BodyType2D::Dynamic);
    EXPECT_NEAR(body->mass(), 1.0f, 0.5f);
    EXPECT_FALSE(body->continuous());
    auto* circle = p.get<eng::CircleShape2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->isTrigger());
    // The range takes in the 0.08 radius on which the flow tests base their distances.
    EXPECT_GE(circle->radius(), 0.07f);
    EXPECT_LE(circle->radius(), 0.1f);
    auto* dp = p.get<DynamicParticle>();
    // The three links must point at this copy's own components; a link to another object's would
    // make the particle act on the wrong one.
    EXPECT_EQ(dp->sr.get(), p.get<eng::SpriteView>());
    EXPECT_EQ(dp->rigid.get(), body);
    EXPECT_EQ(dp->collider.get(), circle);
    EXPECT_EQ(dp->currentState, S::WATER);
    // If GasCol were white, the colour checks on heated particles could not tell a tinted drop
    // from an untouched one.
    EXPECT_NE(dp->GasCol, eng::Color::white());
}

TEST(ParticleGenerator, ANoneTapsParticlesDoNotOutliveTheirFrame) {
    Level l("particles.json");
    auto& tap = l.comp<ParticleGenerator>("Tap");
    tap.particlesState = S::NONE;
    for (int i = 0; i < 5; ++i) {
        l.frame();
        // The count includes drops removed for leaving the level, so zero also shows that these
        // did not go that way.
        EXPECT_EQ(liveParticles(l), 0);
        EXPECT_EQ(l.at("Pool").childCount(), 0);
    }
}

TEST(DynamicParticle, StateEntryEffects) {
    struct Case {
        S state;
        float gravity;
        float lifetime;
        const char* layer;
    };
    // Lava shares the Water layer and differs from water by its gravity of 0.3; gas has no gravity
    // and half the lifetime.
    for (Case c : {Case{S::WATER, 1.0f, 3.0f, "Water"}, Case{S::GAS, 0.0f, 1.5f, "Gas"},
                   Case{S::LAVA, 0.3f, 3.0f, "Water"}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Level l("particles.json");
        eng::Object& p = particleAt(l, {0.0f, 0.0f});
        auto* body = p.get<eng::Body2D>();
        // Given before SetState so that a reset can be seen. A new particle is already WATER,
        // which makes the first case the one where the state does not change.
        body->setVelocity({1.0f, 2.0f});
        auto* dp = p.get<DynamicParticle>();
        dp->SetState(c.state);
        EXPECT_EQ(dp->currentState, c.state);
        EXPECT_FLOAT_EQ(body->gravityScale(), c.gravity);
        EXPECT_FLOAT_EQ(dp->particleLifeTime, c.lifetime);
        EXPECT_EQ(l.e().project().layerName(p.layer()), c.layer);
        // The same state again keeps the velocity; a new one zeroes it.
        const glm::vec2 v = body->velocity();
        EXPECT_EQ(v, c.state == S::WATER ? glm::vec2(1.0f, 2.0f) : glm::vec2(0.0f));
    }
}

TEST(DynamicParticle, WaterBoilsOnlyOnLavaAndGasFloats) {
    struct Case {
        const char* what;
        S other;
        const char* otherTag;
        bool boils;
    };
    // The third case holds real lava under another tag, which shows that boiling needs both the
    // state and the tag.
    for (Case c : {Case{"lava particle", S::LAVA, "DynamicParticle", true},
                   Case{"water particle", S::WATER, "DynamicParticle", false},
                   Case{"lava without the tag", S::LAVA, "InGlassWater", false}}) {
        SCOPED_TRACE(c.what);
        Level l("particles.json");
        l.comp<ParticleGenerator>("Tap").setEnabled(false);
        eng::Object& other = particleAt(l, {0.0f, -3.8f}, c.other);
        other.setTag(c.otherTag);
        eng::Object& water = particleAt(l, {0.0f, -3.2f});
        auto* dp = water.get<DynamicParticle>();
        // Stops on the frame in which the water boils, so the height read below is taken right
        // after the change. The cases that must not boil run the full 30 frames.
        for (int i = 0; i < 30 && dp->currentState == S::WATER; ++i)
            l.frame();
        EXPECT_EQ(dp->currentState == S::GAS, c.boils);
        EXPECT_EQ(other.get<DynamicParticle>()->currentState, c.other);  // never changed
        if (!c.boils) continue;
        EXPECT_FLOAT_EQ(dp->particleLifeTime, 1.5f);
        const float y = water.position().y;
        l.frame(30);
        EXPECT_GT(water.position().y, y + 0.1f);  // pushed up every frame
        // Boiling changes the state, while the gas flag marks heating; with the flag unset the
        // particle keeps its full size.
        EXPECT_FALSE(dp->gas);
        EXPECT_EQ(water.localScale(), glm::vec3(1.0f));  // not heated: no shrink
    }
}

TEST(DynamicParticle, AHeatedParticleRisesPassesThroughAndShrinksLinearly) {
    Level l("particles.json");
    l.comp<ParticleGenerator>("Tap").setEnabled(false);
    eng::Object& p = particleAt(l, {2.0f, -3.0f});
    auto* dp = p.get<DynamicParticle>();
    for (int i = 0; i < 60 && !dp->gas; ++i)
        l.frame();
    ASSERT_TRUE(dp->gas);
    // The shrink is timed from this moment, not from the particle's creation, so all the times
    // below are measured from it.
    const float heatedAt = dp->startTime;
    EXPECT_FALSE(dp->collider->enabled());
    // A negative scale turns gravity round, so the drop accelerates upward at half strength.
    EXPECT_FLOAT_EQ(dp->rigid->gravityScale(), -0.5f);
    EXPECT_EQ(dp->sr->sortingOrder, 3);
    EXPECT_EQ(dp->sr->color, dp->GasCol);
    const float y = p.position().y;

    eng::Ref<eng::Object> ref(&p);
    // Runs to half of the 3 s lifetime. The small allowance keeps float rounding from adding a
    // frame.
    while (l.e().time().time() < heatedAt + 1.5f - 1e-4f)
        l.frame();
    EXPECT_GT(p.position().y, y + 0.1f);  // rises
    // Worked out from the clock as it stands: 1 - 1.5 / 3 = 0.5. Overshooting by a whole frame
    // shifts it by only about 0.006, well within the 0.02 allowed.
    const float f = 1.0f - (l.e().time().time() - heatedAt) / 3.0f;
    EXPECT_NEAR(f, 0.5f, 0.02f);
    EXPECT_NEAR(p.localScale().x, f, 1e-4f);
    EXPECT_NEAR(p.localScale().y, f, 1e-4f);
    EXPECT_NEAR(dp->scaleValue, f, 1e-4f);
    // Stops as soon as one more frame would reach the end of the lifetime. At most about 0.018 s
    // is left then, a scale near 0.006, which is why the check below uses 0.01.
    while (l.e().time().time() + 1.0f / 60.0f < heatedAt + 3.0f - 1e-3f)
        l.frame();
    EXPECT_TRUE(ref);  // still there a frame before the end
    EXPECT_LT(p.localScale().x, 0.01f);
    // One frame to reach the end and one to spare for the removal; after this p must not be used,
    // only ref.
    l.frame(2);
    EXPECT_FALSE(ref);
}

TEST(DynamicParticle, AZeroLifetimeHeatedParticleGoesAtOnce) {
    Level l("particles.json");
    l.comp<ParticleGenerator>("Tap").setEnabled(false);
    eng::Object& p = particleAt(l, {2.0f, -3.0f});
    // Comes after the SetState in particleAt, because entering a state can set a lifetime of its
    // own. With zero the shrink 1 - t / lifetime has no value, so the particle has to go without
    // it.
    p.get<DynamicParticle>()->SetLifeTime(0.0f);
    eng::Ref<eng::Object> ref(&p);
    // The loop checks ref before each frame and never touches p, which may be gone after any of
    // them.
    for (int i = 0; i < 60 && ref; ++i)
        l.frame();
    EXPECT_FALSE(ref);
}

}  // namespace
