// The oscillating motions: each writes start + wave(scene time × frequency) × amplitude into its
// property every frame, sampled once at start, and resumes at the present phase when re-enabled.
#include <gtest/gtest.h>

#include <cmath>

#include "behaviours/TrignometricMovement.h"
#include "behaviours/TrignometricRotation.h"
#include "behaviours/TrignometricScale.h"
#include "behaviours/TrignometricTanMovement.h"
#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "support/QuietEngine.h"

namespace {

// Each instance owns a fresh engine, so scene time starts again with every Fixture. The objects it
// hands out belong to that engine and are returned by reference, so the Fixture has to outlive
// them.
struct Fixture {
    Fixture() { engine = test::quietEngine({.types = registerGameTypes}); }
    eng::Object& object(glm::vec3 pos = {1, 2, 3}) {
        eng::Object& o = engine->createObject("Swinger");
        o.setLocalPosition(pos);
        return o;
    }
    float t() const { return engine->time().sceneTime(); }
    std::unique_ptr<eng::Engine> engine;
};

constexpr float kEps = 1e-4f;

TEST(TrignometricMovement, SineOnEachAxisCosineOnYWhenCircular) {
    for (bool circular : {false, true}) {
        SCOPED_TRACE(circular);
        // Built inside the loop so that the circular run gets its own clock and an object back at
        // (1, 2, 3), not one left displaced by the first run.
        Fixture f;
        eng::Object& o = f.object();
        auto& m = o.add<TrignometricMovement>();
        m.Distance = {0.5f, 2.0f, 1.0f};
        // A zero frequency with a non-zero distance on z: sin(0) × 1 is 0, so z has to stay at 3.
        // The z axis also shows that the cosine of the circular mode is confined to y, as cos(0) ×
        // 1 would lift it to 4.
        m.MovementFrequency = {1.0f, 3.0f, 0.0f};
        m.circular = circular;
        for (int i = 0; i < 40; ++i) {
            f.engine->runFrame();
            // Read after the frame has run, because the component wrote its position from this
            // same time. A value taken before runFrame would be one step behind.
            const float t = f.t();
            const float wy = circular ? std::cos(3 * t) : std::sin(3 * t);
            ASSERT_NEAR(o.localPosition().x, 1 + std::sin(t) * 0.5f, kEps);
            ASSERT_NEAR(o.localPosition().y, 2 + wy * 2.0f, kEps);
            ASSERT_NEAR(o.localPosition().z, 3.0f, kEps);
        }
        // The start still holds its first value after 40 frames. Were it sampled again from the
        // moving object, each offset would be added to the last and the motion would drift.
        EXPECT_EQ(m.startPosition, glm::vec3(1, 2, 3));
        EXPECT_EQ(m.Moveposition, o.localPosition());
    }
}

TEST(TrignometricRotation, RocksAboutTheStartAndLeavesZeroSettingsAlone) {
    Fixture f;
    eng::Object& o = f.object();
    o.setLocalEulerAngles({0, 0, 30});
    auto& r = o.add<TrignometricRotation>();
    r.AngleLimit = {0, 0, 10};
    r.RotationFrequency = {0, 0, 4};
    f.engine->runFrame();
    f.engine->runFrame();
    EXPECT_NEAR(o.localEulerAngles().z, 30 + std::sin(4 * f.t()) * 10, 1e-3f);

    // Disabled it freezes; enabled again it jumps to the present phase, not back to its start.
    r.setEnabled(false);
    const float frozen = o.localEulerAngles().z;
    // Scene time moves on while the component is off, so resuming from the phase at which it
    // stopped would give a different angle from the one expected below.
    for (int i = 0; i < 17; ++i)
        f.engine->runFrame();
    EXPECT_NEAR(o.localEulerAngles().z, frozen, 1e-4f);
    r.setEnabled(true);
    f.engine->runFrame();
    EXPECT_NEAR(o.localEulerAngles().z, 30 + std::sin(4 * f.t()) * 10, 1e-3f);
    // The start is not taken again from the frozen angle on re-enabling, or the rocking would
    // centre on that angle instead of 30.
    EXPECT_NEAR(r.StartRotation.z, 30.0f, 1e-3f);

    // One case has no limit, the other no frequency; either alone must keep the component from
    // writing. Adding a zero offset would not be enough, since that would put the start angle back
    // over the 45 set between the frames.
    for (auto [limit, freq] : {std::pair{glm::vec3(0), glm::vec3(0, 0, 4)},
                               std::pair{glm::vec3(0, 0, 10), glm::vec3(0)}}) {
        Fixture g;
        eng::Object& p = g.object();
        auto& z = p.add<TrignometricRotation>();
        z.AngleLimit = limit;
        z.RotationFrequency = freq;
        g.engine->runFrame();
        p.setLocalEulerAngles({0, 0, 45});  // someone else turns it
        g.engine->runFrame();
        EXPECT_NEAR(p.localEulerAngles().z, 45.0f, 1e-3f);
    }
}

TEST(TrignometricScale, PulsesThroughZeroWhenTheLimitExceedsTheStart) {
    Fixture f;
    eng::Object& o = f.object();
    o.setLocalScale({1, 1, 1});
    auto& s = o.add<TrignometricScale>();
    // From a start of 1 and a limit of 2, x swings between -1 and 3. On y the frequency is 6 but
    // the limit is 0, so it stays at 1.
    s.ScaleLimit = {2, 0, 0};
    s.ScaleFrequency = {6, 6, 0};
    // x drops below zero once sin(6t) is under -0.5, first at about t = 0.61 s, so the loop has to
    // run past that time.
    bool negative = false;
    for (int i = 0; i < 60; ++i) {
        f.engine->runFrame();
        ASSERT_NEAR(o.localScale().x, 1 + std::sin(6 * f.t()) * 2, kEps);
        ASSERT_NEAR(o.localScale().y, 1.0f, kEps);
        negative = negative || o.localScale().x < 0;
    }
    EXPECT_TRUE(negative);
    // Despite its name, this field holds the scale sampled at the start.
    EXPECT_EQ(s.StartRotation, glm::vec3(1));
}

TEST(TrignometricTanMovement, TangentOnAllAxesAndStillAtZeroFrequency) {
    Fixture f;
    eng::Object& o = f.object();
    auto& m = o.add<TrignometricTanMovement>();
    m.Distance = {1, 1, 1};
    // The tangent has a pole where 0.5 × t reaches π/2, at about t = 3.14 s. The 30 frames have to
    // end before it, or the comparison within kEps would break down.
    m.MovementFrequency = {0.5f, 0.5f, 0};
    m.circular = true;  // no effect on the tangent
    for (int i = 0; i < 30; ++i) {
        f.engine->runFrame();
        const float w = std::tan(0.5f * f.t());
        ASSERT_NEAR(o.localPosition().x, 1 + w, kEps);
        ASSERT_NEAR(o.localPosition().y, 2 + w, kEps);
        ASSERT_NEAR(o.localPosition().z, 3.0f, kEps);
    }
}

}  // namespace
