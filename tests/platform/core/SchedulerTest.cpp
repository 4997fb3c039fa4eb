// Delayed calls by method name and routines: when they fire, pause and end.
#include <gtest/gtest.h>

#include "support/QuietEngine.h"
#include "support/Recorder.h"
#include "support/ReleaseAsserts.h"

namespace {

// Each method appends one word to the shared vector, so the tests read what ran, how often and in
// which order from its contents.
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
    // The loop has no exit of its own: it stops only when the scheduler drops the routine.
    eng::Routine everyFrame() {
        while (true) {
            out->push_back("tick");
            co_await eng::nextFrame();
        }
    }
    void Ping() { out->push_back("ping"); }
};

struct Fixture {
    eng::Engine e{test::quietConfig()};
    std::vector<std::string> out;
    // The engine holds the component, so this pointer must not be used once the object is
    // destroyed.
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
    // 59 frames of 1/60 s make about 0.983 s, just short of the delay; the 60th reaches 1 s.
    f.frames(59);
    EXPECT_TRUE(f.out.empty()) << "fired early at " << f.e.time().time();
    f.frames(1);
    EXPECT_EQ(f.out, (std::vector<std::string>{"ping"}));

    f.w->invoke("Ping", 0.5f);
    f.e.time().setTimeScale(0.0f);
    // Two real seconds pass here, four times the delay, while game time stands still.
    f.frames(120);
    EXPECT_EQ(f.out.size(), 1u) << "a delayed call fired while the time scale was 0";
    f.e.time().setTimeScale(1.0f);
    // Half a second is 30 frames; the 31st leaves room for rounding in the summed time.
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
    // One second of real time passes, enough for the 0.5 s real wait, while the game wait makes no
    // progress.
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
    // One tick came from the start and one from each of the three frames.
    EXPECT_EQ(f.out.size(), 4u);
    // No frame runs between the two calls, so a check made only at the next frame would find the
    // object active and miss the deactivation.
    f.w->object().setActive(false);
    f.w->object().setActive(true);
    f.frames(3);
    EXPECT_EQ(f.out.size(), 4u) << "the routine survived deactivation";
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
}

TEST(DelayedCallDeathTest, AnUnknownMethodIsRefusedWhenScheduledNotWhenItWouldFire) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fixture f;
    // The statement runs in a child process, so the fixture here is unchanged and can be used
    // again below.
    EXPECT_DEATH(f.w->invoke("Pong", 1.0f), "delayed call to \"Pong\", which Waiter does not have");
    test::ReleaseAsserts release;
    f.w->invoke("Pong", 1.0f);
    EXPECT_TRUE(f.e.log().contains("\"Pong\""));
    EXPECT_EQ(f.e.scheduler().pendingCalls(), 0u) << "nothing is left to fail later";
}
