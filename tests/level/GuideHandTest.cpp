// The first level's guide traces the hint until the player's first press on the field.
#include <gtest/gtest.h>

#include "level/GuideHand.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/UiEvents.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

TEST(GuideHand, TracesTheHintInTheFirstLevelUntilAPressOnTheField) {
    GameRun run(3);
    eng::Object& guide = run.at("/Level/Guide");
    ASSERT_TRUE(guide.activeSelf());
    const glm::vec3 start = run.at("/Level/Guide/Hand").position();
    run.frame(30);
    const glm::vec3 later = run.at("/Level/Guide/Hand").position();
    EXPECT_GT(glm::distance(start, later), 0.5f);  // moving along the path, drawing behind it
    EXPECT_GE(run.comp<eng::PolylineView>("/Level/Guide").pointCount(), 2);
    // The first hint point is where the trace begins.
    eng::Object& hint = run.at("/Hint");
    EXPECT_NEAR(run.comp<eng::PolylineView>("/Level/Guide").point(0).x, hint.child(0).position().x,
                1e-4f);

    // A press on a button leaves the guide; a press on the field ends it.
    eng::UiEvents::of(run.e()).click("/Level/Canvas/PauseButton");
    run.frame(2);
    EXPECT_TRUE(guide.activeSelf());
    eng::UiEvents::of(run.e()).click("/Level/Canvas/PausePanel/ContinueButton");
    run.frame(2);
    run.e().input().feedPointerDown(eng::Camera::main(run.e())->worldToScreen({0.0f, 1.0f, 0.0f}));
    run.frame(1);
    EXPECT_FALSE(guide.activeSelf());
}

TEST(GuideHand, OtherLevelsHaveNoGuide) {
    GameRun run(4);
    EXPECT_FALSE(run.at("/Level/Guide").activeSelf());
}

}  // namespace
