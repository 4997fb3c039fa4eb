#include <gtest/gtest.h>

#include "support/Recorder.h"

namespace {

struct Waiter : eng::Component {
    std::vector<std::string>* out = nullptr;
    eng::Routine gameWait(double s) {
        co_await eng::waitSeconds(s);
        out->push_back("game");
    }
    eng::Routine realWait(double s) {
        co_await eng::waitRealSeconds(s);
        out->push_back("real");
    }
    eng::Routine everyFrame() {
        while (true) {
            out->push_back("tick");
            co_await eng::nextFrame();
        }
    }
    void Ping() { out->push_back("ping"); }
};

struct Fixture {
    eng::Engine e;
    std::vector<std::string> out;
    Waiter* w = nullptr;
    Fixture() {
        e.registry().add<Waiter>("Waiter").method("Ping", &Waiter::Ping);
        w = &e.createObject("W").add<Waiter>();
        w->out = &out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame(1.0 / 60.0);
    }
};

}  // namespace

TEST(DelayedCall, FiresAtItsTimeNotEarlierAndNeverWhilePaused) {
    Fixture f;
    f.w->invoke("Ping", 1.0f);
    f.frames(59);
    EXPECT_TRUE(f.out.empty()) << "fired early at " << f.e.time().time();
    f.frames(1);
    EXPECT_EQ(f.out, (std::vector<std::string>{"ping"}));

    f.w->invoke("Ping", 0.5f);
    f.e.time().setTimeScale(0.0f);
    f.frames(120);
    EXPECT_EQ(f.out.size(), 1u) << "a delayed call fired while the time scale was 0";
    f.e.time().setTimeScale(1.0f);
    f.frames(31);
    EXPECT_EQ(f.out.size(), 2u);
}

TEST(DelayedCall, DroppedWithItsComponentButFiresOnAnInactiveObject) {
    Fixture f;
    f.w->invoke("Ping", 0.1f);
    f.w->object().setActive(false);
    f.frames(10);
    EXPECT_EQ(f.out.size(), 1u);
    f.w->object().setActive(true);
    f.w->invoke("Ping", 0.1f);
    f.e.destroy(f.w->object());
    f.frames(10);
    EXPECT_EQ(f.out.size(), 1u);
}

TEST(Routine, GameWaitsPauseAtTimeScaleZeroRealWaitsDoNot) {
    Fixture f;
    f.w->startRoutine(f.w->gameWait(0.5));
    f.w->startRoutine(f.w->realWait(0.5));
    f.e.time().setTimeScale(0.0f);
    f.frames(60);
    EXPECT_EQ(f.out, (std::vector<std::string>{"real"}));
    f.e.time().setTimeScale(1.0f);
    f.frames(31);
    EXPECT_EQ(f.out, (std::vector<std::string>{"real", "game"}));
}

TEST(Routine, EndsWhenItsObjectIsDeactivated) {
    Fixture f;
    f.w->startRoutine(f.w->everyFrame());
    EXPECT_EQ(f.out.size(), 1u) << "a routine runs at once up to its first wait";
    f.frames(3);
    EXPECT_EQ(f.out.size(), 4u);
    f.w->object().setActive(false);
    f.w->object().setActive(true);
    f.frames(3);
    EXPECT_EQ(f.out.size(), 4u) << "the routine survived deactivation";
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
}

TEST(Clocks, SceneClockGameAndRealTime) {
    Fixture f;
    f.frames(60);
    EXPECT_NEAR(f.e.time().time(), 1.0f, 1e-4f);
    f.e.time().setTimeScale(0.5f);
    f.frames(60);
    EXPECT_NEAR(f.e.time().time(), 1.5f, 1e-4f);
    EXPECT_NEAR(f.e.time().realTime(), 2.0f, 1e-4f);
    f.e.resetSceneClock();
    f.frames(2);
    EXPECT_NEAR(f.e.time().sceneTime(), 1.0f / 60.0f, 1e-4f);
}

TEST(Random, RangesAndGuid) {
    eng::Random r(7);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-1.0f, 2.0f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 2.0f);
        int k = r.range(3, 6);
        EXPECT_GE(k, 3);
        EXPECT_LT(k, 6);
        EXPECT_LE(glm::length(r.insideUnitSphere()), 1.0f);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    std::string g = r.guid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(g[i], '-');
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(g[i])) && !std::isupper(g[i]));
    }
    eng::Random a(42), b(42);
    EXPECT_EQ(a.guid(), b.guid()) << "seeded runs repeat";
}
