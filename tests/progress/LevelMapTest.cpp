// The level map: button looks from the store, the unlock search, the unlock by video, the erase
// key, the grid's start-up and the level title.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/input/Input.h"
#include "platform/ui/UiEvents.h"
#include "progress/LevelTextSet.h"
#include "progress/LockedLevels.h"
#include "progress/MapFixture.h"
#include "progress/PrefManager.h"

namespace {

using map_test::MapFixture;
using Vospar::AdModule::ChestPanel;

class LevelMap : public MapFixture {};

// Building the grid on an empty store writes key "1" itself; the other buttons take their locked
// look from a missing key.
TEST_F(LevelMap, FirstVisitOnAnEmptyStoreOpensExactlyLevelOne) {
    buildGrid(4);
    EXPECT_EQ(pref("1"), 1);
    EXPECT_TRUE(clickable(1));
    EXPECT_FLOAT_EQ(labelAlpha(1), 1.0f);
    EXPECT_EQ(stars(1), "000");
    EXPECT_EQ(button(1).child(0).get<eng::UiLabel>()->text, "1");
    EXPECT_EQ(button(1).child(0).get<eng::UiLabel>()->fontSize, 75);
    for (int level = 2; level <= 4; ++level) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(clickable(level));
        EXPECT_FLOAT_EQ(labelAlpha(level), 0.5f);
        EXPECT_EQ(stars(level), "000");
        // The fallback of -1 tells an unset key from a stored 0, which would otherwise read the
        // same.
        EXPECT_EQ(pref(std::to_string(level), -1), -1) << "a locked level's key stays unset";
    }
}

// The shown text has one digit per star, so a stored 2 gives "110". Values outside 1 to 3, here 4
// and -1, light no star.
struct StarCase {
    int stored;
    const char* shown;
};

class LevelMapStars : public MapFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(LevelMapStars, AnUnlockedButtonShowsTheStoredStars) {
    prefs->setInt("2", 1);
    prefs->setInt("Star2", GetParam().stored);
    prefs->setInt("Star3", 3);  // a locked level shows no stars whatever it holds
    buildGrid(3);
    EXPECT_EQ(stars(2), GetParam().shown);
    EXPECT_EQ(stars(3), "000");
}

INSTANTIATE_TEST_SUITE_P(StarKeys, LevelMapStars,
                         ::testing::Values(StarCase{0, "000"}, StarCase{1, "100"},
                                           StarCase{2, "110"}, StarCase{3, "111"},
                                           StarCase{4, "000"}, StarCase{-1, "000"}),
                         [](const auto& info) {
                             // A test name may not contain a minus sign, so -1 becomes
                             // "StoredMinus1".
                             const int n = info.param.stored;
                             return (n < 0 ? "StoredMinus" : "Stored") +
                                    std::to_string(n < 0 ? -n : n);
                         });

// The button and the unlock search read a key differently: the button wants exactly 1, while the
// search below passes over any non-zero value. A level holding 2 therefore stays locked and is not
// picked by the search either.
TEST_F(LevelMap, OnlyAKeyOfExactlyOneCountsAsUnlocked) {
    prefs->setInt("2", 2);
    buildGrid(3);
    EXPECT_FALSE(clickable(2));
    EXPECT_FLOAT_EQ(labelAlpha(2), 0.5f);
}

struct SearchCase {
    std::set<int> taken;  // keys holding a non-zero value before the search
    int unlocked;         // the key the search writes; 0 for none
};

class UnlockSearch : public MapFixture, public ::testing::WithParamInterface<SearchCase> {};

// For the keys 1, 2 and 5 the search passes 1, passes 2 although it holds 7, and stops at 3. It
// works on the store and not on the buttons: with five levels taken it writes key 6, for which
// this grid has no button.
TEST_P(UnlockSearch, UnlocksTheFirstFreeLevelUpToOneHundred) {
    for (int k : GetParam().taken)
        prefs->setInt(std::to_string(k), k == 2 ? 7 : 1);  // any non-zero value is taken
    eng::Object& grid = buildGrid(5);
    // Copied after the grid is built, so that keys written by the grid's own start-up are not
    // counted as the search's work.
    const auto before = prefs->all();
    grid.get<LevelCounter>()->UnlockLevel();
    const int n = GetParam().unlocked;
    if (n == 0) {
        EXPECT_EQ(prefs->all(), before) << "with every level taken the search changes nothing";
        EXPECT_FALSE(engine->log().contains("解锁第"));
        return;
    }
    EXPECT_EQ(pref(std::to_string(n)), 1);
    EXPECT_TRUE(engine->log().contains("解锁第" + std::to_string(n) + "关"));
    // One key more than before, so no other level was opened along the way.
    EXPECT_EQ(prefs->all().size(), before.size() + 1);
    if (n <= 5) {
        EXPECT_TRUE(clickable(n));
        EXPECT_FLOAT_EQ(labelAlpha(n), 0.5f) << "the look waits for the next visit";
    }
}

std::set<int> upTo(int last) {
    std::set<int> s;
    for (int i = 1; i <= last; ++i)
        s.insert(i);
    return s;
}

INSTANTIATE_TEST_SUITE_P(Stores, UnlockSearch,
                         ::testing::Values(SearchCase{{1, 2, 5}, 3}, SearchCase{{1}, 2},
                                           SearchCase{upTo(5), 6},  // no button: key only
                                           SearchCase{upTo(99), 100}, SearchCase{upTo(100), 0}),
                         [](const auto& info) {
                             // Names must be unique within the suite; they are, because no two
                             // cases unlock the same number.
                             const int n = info.param.unlocked;
                             return n == 0 ? std::string("NoneLeft")
                                           : "Unlocks" + std::to_string(n);
                         });

// The unlock makes the button clickable but leaves its label at the locked alpha of 0.5, because
// the look is taken from the store when the grid is built. The checks follow the call without a
// frame between, so the reward has to be granted inside it.
TEST_F(LevelMap, UnlockByVideoOpensTheNextLevelAtOnceWithoutRedrawing) {
    buildFacade();  // real rewards off: granted at once
    for (int k = 1; k <= 3; ++k)
        prefs->setInt(std::to_string(k), 1);
    eng::Object& grid = buildGrid(6);
    frames(1);
    grid.get<LevelCounter>()->UnlockLevelRewardVideo();
    EXPECT_EQ(pref("4"), 1);
    // One video pays for one level; the next one stays locked.
    EXPECT_EQ(pref("5"), 0);
    EXPECT_TRUE(clickable(4));
    EXPECT_FLOAT_EQ(labelAlpha(4), 0.5f);
    EXPECT_TRUE(engine->log().contains("解锁第4关"));
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
}

TEST_F(LevelMap, TheDeleteKeyErasesTheStoreAndTheNextVisitStartsAfresh) {
    prefs->setInt("2", 1);
    prefs->setInt("Star1", 3);
    PrefManager::Hints(*engine, 0);
    buildGrid(3);
    frames(1);
    engine->input().feedKeyDown(eng::Key::Delete);
    frames(1);
    EXPECT_TRUE(prefs->all().empty());
    // Erasing touches the store alone, so until the restart the screen and the store disagree:
    // level 2 can still be clicked though its key is gone.
    EXPECT_TRUE(clickable(2)) << "the buttons on screen keep their look";
    EXPECT_EQ(stars(1), "111");

    restart();
    buildGrid(3);
    EXPECT_EQ(pref("1"), 1);
    EXPECT_FALSE(clickable(2));
    EXPECT_EQ(stars(1), "000");
    // The hints were set to 0 before the erase, so 3 is the default coming back and not a kept
    // value.
    EXPECT_EQ(PrefManager::Hints(*engine), 3);
}

TEST_F(LevelMap, AButtonLoadsTheSceneOfItsNameAndABadNameLoadsNothing) {
    engine->scenes().loadBuildList();
    // The scene named "1" comes after the boot scene, the main menu and the map, so its index is
    // at least 3 and differs from its name. The button has to look it up by name.
    ASSERT_GE(engine->scenes().indexOf("1"), 3);
    buildGrid(1);
    eng::Object& bad = build({{"template", "map/LevelButton"}, {"name", "abc"}});
    // Called directly because this button is not clickable, so a click would not get as far as the
    // name check.
    bad.get<LockedLevels>()->LevelMenu();
    EXPECT_FALSE(engine->scenes().loadPending());
    EXPECT_TRUE(engine->log().contains("abc"));
    EXPECT_FALSE(bad.get<eng::UiButton>()->clickable());

    button(1).get<eng::UiButton>()->invokeClick();
    // The click merely requests the load; the scene changes during the next frame.
    EXPECT_TRUE(engine->scenes().loadPending());
    frames(1);
    EXPECT_EQ(engine->scenes().activeName(), "1");
}

TEST_F(LevelMap, GridStartUpNumbersItsButtonsAndOffersTheChestAfterHalfASecond) {
    buildFacade();
    buildChest({{"showChestHaveCD", true}});
    eng::Object& grid = buildGrid(3);
    // Renamed before the first frame, so the name "3" seen afterwards can only come from the
    // grid's start-up, which numbers children by position: index 2 becomes "3".
    grid.child(2).setName("seven");
    ChestPanel& v = panel("ChestPanel_V");
    frames(1);
    EXPECT_EQ(grid.child(2).name(), "3");
    EXPECT_EQ(v.rewardString, "恭喜你解锁新关卡");
    ASSERT_TRUE(v.videoRewardAction);
    EXPECT_FALSE(v.object().activeSelf());
    // Brackets the half second: at about 0.4 s the panel is still hidden, at about 0.6 s it is up.
    seconds(0.4f);
    EXPECT_FALSE(v.object().activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(v.object().activeSelf());

    // Opening the chest unlocks the next locked level.
    for (int i = 0; i < 40; ++i) {
        v.OpenChest();
        frames(1);
    }
    seconds(1.0f);
    EXPECT_TRUE(v.chestIsOpen);
    // OpenChest ran 40 times, yet one level was unlocked: key 2 is set and key 3 is not, so the
    // reward is paid once per chest.
    EXPECT_EQ(pref("2"), 1);
    EXPECT_EQ(pref("3"), 0);
}

TEST_F(LevelMap, TheLevelTitleReadsTheSceneName) {
    // A scene named "12" is appended to the label's own text, while "我的关卡 1" replaces it and does
    // not get the prefix a second time.
    const struct {
        const char* name;
        const char* title;
    } cases[] = {{"12", "关卡 12"}, {"我的关卡 1", "我的关卡 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = std::filesystem::path(::testing::TempDir()) / "title.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader reads it.
        std::ofstream(file) << R"({"name": ")" << c.name << R"(", "objects": [{"name": "Canvas",
        "components": [{"type": "UiCanvas"}], "children": [{"name": "LevelText",
        "components": [{"type": "UiRect"}, {"type": "UiLabel", "text": "关卡 "},
                       {"type": "LevelTextSet"}]}]}]})";
        engine->scenes().loadFileNow(file);
        frames(1);
        EXPECT_EQ(engine->find("/Canvas/LevelText")->get<eng::UiLabel>()->text, c.title);
        std::filesystem::remove(file);
    }
}

}  // namespace
