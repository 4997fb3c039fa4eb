// The map as a player reads it: locked tiles carry a lock; a screen too small for readable tiles
// pages through them.
#include <gtest/gtest.h>

#include "platform/ui/UiEvents.h"
#include "platform/ui/UiRect.h"
#include "progress/GameRun.h"
#include "progress/LevelCounter.h"

namespace {

using flow_test::GameRun;

bool shown(GameRun& run, const std::string& path) {
    eng::Object* o = run.e().find(path);
    return o && o->activeInHierarchy();
}

TEST(MapLook, LockedTilesShowALock) {
    GameRun run(2);
    EXPECT_FALSE(shown(run, "/Canvas/Grid/1/Lock"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/2/Lock"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/40/Lock"));
}

TEST(MapLook, ANarrowScreenPagesThroughReadableTiles) {
    GameRun run(2);
    auto& grid = run.comp<LevelGrid>("/Canvas/Grid");
    EXPECT_EQ(grid.pageCount(), 1);  // 540 × 960 holds all forty
    EXPECT_FALSE(shown(run, "/MapExtras/NextPage"));

    run.e().screen().width = 400;
    run.e().screen().height = 900;
    run.frame(2);
    ASSERT_GT(grid.pageCount(), 1);
    EXPECT_FALSE(shown(run, "/MapExtras/PrevPage"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/1"));
    EXPECT_FALSE(shown(run, "/Canvas/Grid/40"));
    auto& ui = eng::UiEvents::of(run.e());
    EXPECT_GE(ui.screenBox(run.comp<eng::UiRect>("/Canvas/Grid/1")).width(), 80.0f - 0.5f);

    while (shown(run, "/MapExtras/NextPage")) {
        ui.click("/MapExtras/NextPage");
        run.frame(2);
    }
    EXPECT_EQ(grid.page, grid.pageCount() - 1);
    EXPECT_TRUE(shown(run, "/Canvas/Grid/40"));
    EXPECT_FALSE(shown(run, "/Canvas/Grid/1"));
    EXPECT_TRUE(shown(run, "/MapExtras/PrevPage"));

    // Back to a screen that holds them all: one page again, every tile shown.
    run.e().screen().width = 540;
    run.e().screen().height = 960;
    run.frame(2);
    EXPECT_EQ(grid.pageCount(), 1);
    EXPECT_TRUE(shown(run, "/Canvas/Grid/1"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/40"));
}

}  // namespace
