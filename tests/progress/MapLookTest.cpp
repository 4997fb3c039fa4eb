// The map as a player reads it: locked tiles carry a lock; a screen too small for readable tiles
// pages through them.
#include <gtest/gtest.h>

#include "platform/ui/UiEvents.h"
#include "platform/ui/UiRect.h"
#include "progress/GameRun.h"
#include "progress/LevelCounter.h"

namespace {

using flow_test::GameRun;

// A missing object and one hidden by itself or by a parent both count as not shown, so tests can
// ask about tiles on other pages without a null check.
bool shown(GameRun& run, const std::string& path) {
    eng::Object* o = run.e().find(path);
    return o && o->activeInHierarchy();
}

TEST(MapLook, LockedTilesShowALock) {
    GameRun run(2);
    EXPECT_FALSE(shown(run, "/Canvas/Grid/1/Lock"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/2/Lock"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/3/Lock"));
}

// Goes from portrait to a narrow screen, pages to the end there, then returns to portrait.
TEST(MapLook, ANarrowScreenPagesThroughReadableTiles) {
    GameRun run(2);
    auto& grid = run.comp<LevelGrid>("/Canvas/Grid");
    // Tiles are named by level number from 1, so the child count is also the last tile's name.
    const std::string last = std::to_string(run.at("/Canvas/Grid").childCount());
    const int portraitPages = grid.pageCount();
    EXPECT_TRUE(shown(run, "/Canvas/Grid/1"));
    EXPECT_FALSE(shown(run, "/MapExtras/PrevPage"));
    // Portrait may need one page or several, depending on the number of levels, so the expectation
    // follows the page count.
    EXPECT_EQ(shown(run, "/MapExtras/NextPage"), portraitPages > 1);

    run.e().screen().width = 320;
    run.e().screen().height = 640;
    run.frame(2);
    ASSERT_GT(grid.pageCount(), portraitPages);
    EXPECT_FALSE(shown(run, "/MapExtras/PrevPage"));
    EXPECT_TRUE(shown(run, "/Canvas/Grid/1"));
    EXPECT_FALSE(shown(run, "/Canvas/Grid/" + last));
    auto& ui = eng::UiEvents::of(run.e());
    // Half a pixel is allowed for rounding: 79.5 passes.
    EXPECT_GE(ui.screenBox(run.comp<eng::UiRect>("/Canvas/Grid/1")).width(), 80.0f - 0.5f);

    // Ends only because the button hides on the last page.
    while (shown(run, "/MapExtras/NextPage")) {
        ui.click("/MapExtras/NextPage");
        run.frame(2);
    }
    EXPECT_EQ(grid.page, grid.pageCount() - 1);
    EXPECT_TRUE(shown(run, "/Canvas/Grid/" + last));
    EXPECT_FALSE(shown(run, "/Canvas/Grid/1"));
    EXPECT_TRUE(shown(run, "/MapExtras/PrevPage"));

    // Back to the portrait screen: its own pages again, the page kept in range.
    run.e().screen().width = 540;
    run.e().screen().height = 960;
    run.frame(2);
    EXPECT_EQ(grid.pageCount(), portraitPages);
    EXPECT_LT(grid.page, portraitPages);
    // The page is clamped, not reset to the first: with four narrow pages and two portrait ones,
    // page 3 becomes page 1, which still holds the last tile.
    EXPECT_TRUE(shown(run, "/Canvas/Grid/" + last));
}

}  // namespace
