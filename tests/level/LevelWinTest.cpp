// The game's own levels: each is won by drawing its hint line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Verify.h"
#include "level/GamePlayManager.h"
#include "level/GlassFill.h"
#include "level/LevelOutcome.h"
#include "level/LineMaker.h"
#include "platform/automation/Script.h"
#include "platform/ui/UiLabel.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

class LevelWin : public ::testing::TestWithParam<int> {};

TEST_P(LevelWin, DrawingTheHintFillsTheGlassWhichStaysPut) {
    const int index = GetParam();
    GameRun run(index);
    ASSERT_EQ(run.e().scenes().activeIndex(), index);
    int strokes = 0;
    auto script = eng::Script::parse(
        hintScript(run.comp<GamePlayManager>("/Level/GameManager"), 2, strokes), "hint");
    ASSERT_GE(strokes, 1);
    auto& fill = run.comp<GlassFill>("/Glass/Inner");
    eng::Object& glass = run.at("/Glass");
    const glm::vec2 start(glass.position());
    float moved = 0.0f, turned = 0.0f;
    run.play(script, 60 * 8, [&] {
        moved = std::max(moved, glm::length(glm::vec2(glass.position()) - start));
        const float a = std::fmod(std::abs(glass.eulerAngles().z), 360.0f);
        turned = std::max(turned, std::min(a, 360.0f - a));
    });
    // The water pouring in and striking its walls neither slides nor tips it.
    EXPECT_LE(moved, 0.05f);
    EXPECT_LE(turned, 2.0f);
    auto& lm = run.comp<LineMaker>("/Level/GameManager");
    EXPECT_EQ(lm.allLines.size(), static_cast<std::size_t>(strokes));
    EXPECT_GE(fill.trigCont, GlassFill::kWinCount);
    EXPECT_FALSE(fill.canContinue);
    // Long after the taps closed and the water settled: a won level is never offered a retry.
    auto& outcome = run.comp<LevelOutcome>("/Level/GameManager");
    EXPECT_TRUE(outcome.tapsClosed());
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(run.at("/Level/Canvas/FailPanel").activeSelf());
    EXPECT_EQ(run.comp<eng::UiLabel>("/Level/Canvas/Gauge/Text").text,
              std::to_string(fill.trigCont) + " / 71");
}

// Build indices: level N sits at N + 2. Levels 9 and 10 draw two strokes.
INSTANTIATE_TEST_SUITE_P(Levels, LevelWin, ::testing::Values(3, 4, 5, 11, 12, 43, 44, 45, 46),
                         [](const auto& info) { return "Level" + std::to_string(info.param - 2); });

}  // namespace
