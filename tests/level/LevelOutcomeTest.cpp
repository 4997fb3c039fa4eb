// A level that can no longer be won says so: the failure panel and its retry.
#include <gtest/gtest.h>

#include "level/GlassFill.h"
#include "level/LevelOutcome.h"
#include "level/ParticleGenerator.h"
#include "platform/automation/Script.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

constexpr int kLevel1 = 3;

TEST(LevelOutcome, ALostLevelOffersARetryOnlyAfterTheTapsCloseAndTheWaterSettles) {
    GameRun run(kLevel1);
    // A tap on the empty field starts the taps with no stroke: the water misses the glass.
    auto script = eng::Script::parse(R"({"frame":1,"pointer":"down","world":[0,1]}
{"frame":2,"pointer":"up"})",
                                     "tap");
    auto& outcome = run.comp<LevelOutcome>("/Level/GameManager");
    eng::Object& panel = run.at("/Level/Canvas/FailPanel");
    int frame = 0, closedAt = -1;
    for (; frame < 60 * 20 && !panel.activeSelf(); ++frame) {
        run.play(script, 1);
        if (!outcome.tapsClosed()) {
            ASSERT_FALSE(panel.activeSelf()) << "shown while pouring, frame " << frame;
        } else if (closedAt < 0) {
            closedAt = frame;
        }
    }
    ASSERT_TRUE(panel.activeSelf()) << "no failure panel in 20 s";
    EXPECT_GE(closedAt, static_cast<int>(ParticleGenerator::kRunSeconds * 60) - 1);
    // The water that had fallen is still for two seconds before the panel opens.
    EXPECT_GE(frame - closedAt, static_cast<int>(LevelOutcome::kSettleSeconds * 60));
    EXPECT_EQ(run.comp<eng::UiLabel>("/Level/Canvas/FailPanel/Text").text, "杯中只有 0 / 71 滴水");
    EXPECT_EQ(run.comp<GlassFill>("/Glass/Inner").trigCont, 0);

    // Retry is an ordinary reload: the level starts over with the panel closed.
    eng::UiEvents::of(run.e()).click("/Level/Canvas/FailPanel/RetryButton");
    run.frame(3);
    EXPECT_EQ(run.e().scenes().activeIndex(), kLevel1);
    EXPECT_FALSE(run.at("/Level/Canvas/FailPanel").activeSelf());
    EXPECT_FALSE(run.comp<LevelOutcome>("/Level/GameManager").failed);
}

TEST(LevelOutcome, NothingIsDecidedBeforeTheFirstRelease) {
    GameRun run(kLevel1);
    run.frame(60 * 5);
    EXPECT_FALSE(run.comp<LevelOutcome>("/Level/GameManager").tapsClosed());
    EXPECT_FALSE(run.at("/Level/Canvas/FailPanel").activeSelf());
}

}  // namespace
