// The whole loop through the real game: main menu → map → level 1 → the winning stroke → the
// completion panel → back to the map, which now opens level 2 and shows level 1's stars.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/Script.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "progress/GameRun.h"
#include "progress/LevelCounter.h"

namespace {

using flow_test::GameRun;

void clickAndWait(GameRun& run, const std::string& path, const std::string& scene) {
    eng::UiEvents::of(run.e()).click(path);
    for (int i = 0; i < 10 && run.e().scenes().activeName() != scene; ++i)
        run.frame();
    ASSERT_EQ(run.e().scenes().activeName(), scene) << "after clicking " << path;
}

std::string starsOf(GameRun& run, int level) {
    std::string s;
    for (eng::Object* star : run.at("/Canvas/Grid/" + std::to_string(level)).child(1).children())
        s += star->activeSelf() ? '1' : '0';
    return s;
}

TEST(MapLoop, WinningLevelOneOpensLevelTwoAndShowsTheStarsOnTheMap) {
    GameRun run(0);
    // The main menu's privacy button needs the privacy module, which the boot scene does not
    // bring yet; it is made here as the boot scene would, before the main menu loads.
    run.e().scenes().instantiate("ExtraInfoModule");
    for (int i = 0; i < 600 && run.e().scenes().activeName() != "MainMenu"; ++i)
        run.frame();
    ASSERT_EQ(run.e().scenes().activeName(), "MainMenu");
    clickAndWait(run, "/Canvas/PlayButton", "LevelMenu");
    eng::Object& grid = run.at("/Canvas/Grid");
    const int buttons = grid.childCount();
    EXPECT_GE(buttons, 2);
    EXPECT_FALSE(grid.child(1).get<eng::UiButton>()->clickable());

    // The chest is offered half a second in; the player closes it.
    run.frame(40);
    eng::Object& chest = run.at("/ChestCanvas/ChestPanel_V");
    ASSERT_TRUE(chest.activeSelf());
    eng::UiEvents::of(run.e()).click("/ChestCanvas/ChestPanel_V/Panel/OkButton");
    run.frame(2);
    ASSERT_FALSE(chest.activeSelf());

    clickAndWait(run, "/Canvas/Grid/1", "1");
    run.frame(2);
    EXPECT_EQ(run.at("/Level/Canvas/LevelText").get<eng::UiLabel>()->text, "关卡 1");
    eng::Object& hint = run.at("/Hint");
    std::ostringstream line;
    line << "{\"frame\":" << run.e().time().runFrame() + 2 << ",\"draw\":[";
    for (int i = 0; i < hint.childCount(); ++i) {
        glm::vec3 p = hint.child(i).position();
        line << (i ? "," : "") << "[" << p.x << "," << p.y << "]";
    }
    line << "],\"speed\":8}\n";
    auto script = eng::Script::parse(line.str(), "stroke");
    run.play(script, 60 * 10);
    ASSERT_TRUE(run.at("/Level/Canvas/LevComp").activeInHierarchy());
    const int stars = run.prefs->getInt("Star1", -1);
    ASSERT_GE(stars, 1);
    ASSERT_LE(stars, 3);
    EXPECT_EQ(run.prefs->getInt("2", 0), 1);

    clickAndWait(run, "/Level/Canvas/LevComp/HomeButton", "MainMenu");
    clickAndWait(run, "/Canvas/PlayButton", "LevelMenu");
    run.frame(1);
    eng::Object& again = run.at("/Canvas/Grid");
    EXPECT_TRUE(again.child(1).get<eng::UiButton>()->clickable());
    EXPECT_FLOAT_EQ(again.child(1).child(0).get<eng::UiLabel>()->color.a, 1.0f);
    EXPECT_EQ(starsOf(run, 2), "000");
    EXPECT_EQ(starsOf(run, 1), std::string(static_cast<std::size_t>(stars), '1') +
                                   std::string(static_cast<std::size_t>(3 - stars), '0'));
    if (buttons > 2) {
        EXPECT_FALSE(again.child(2).get<eng::UiButton>()->clickable());
    }
}

TEST(MapLoop, TheMapHasOneButtonPerLevelOfTheBuildList) {
    GameRun run(2);
    eng::Object& grid = run.at("/Canvas/Grid");
    const int levels = LevelGrid::LevelsInBuildList(run.e());
    ASSERT_GE(levels, 1);
    ASSERT_EQ(grid.childCount(), levels);  // the map has room for every level
    for (int i = 0; i < grid.childCount(); ++i)
        EXPECT_EQ(grid.child(i).name(), std::to_string(i + 1));
}

}  // namespace
