// Reward-unlock buttons: the key by type, the unlock by video and by the chest, and the buttons
// that cannot have a key.
#include <gtest/gtest.h>

#include <regex>

#include "ads/ADButton.h"
#include "progress/MapFixture.h"

namespace {

using map_test::MapFixture;

class ADButtonTest : public MapFixture {
  protected:
    /// A parent "Shop" holding buttons with the given key types (and Input keys).
    eng::Object& buildShop(const nlohmann::json& buttons) {
        // Keys "type" and component wrapping are added here, so each test row holds only what
        // differs: {"adKeyType", "Guid"} becomes a full ADButton component on an object that also
        // has a rect, an image and a button.
        nlohmann::json children = nlohmann::json::array();
        // Numbers the children in row order, so row 0 is "Button0" and is also child(0), which is
        // what shopButton(0) reads.
        int i = 0;
        for (const auto& b : buttons) {
            nlohmann::json c = b;
            c["type"] = "ADButton";
            children.push_back(
                {{"name", "Button" + std::to_string(i++)},
                 {"components",
                  {{{"type", "UiRect"}}, {{"type", "UiImage"}}, {{"type", "UiButton"}}, c}}});
        }
        return build({{"name", "Canvas"},
                      {"components", {{{"type", "UiCanvas"}}}},
                      {"children", {{{"name", "Shop"}, {"children", children}}}}});
    }
    // Looks the button up anew on each call, so it follows a rebuilt shop. Neither the path nor
    // the index is checked: buildShop must have run, and i must be below the number of rows given
    // to it.
    ADButton& shopButton(int i) { return *engine->find("/Canvas/Shop")->child(i).get<ADButton>(); }
};

TEST_F(ADButtonTest, TheKeyFollowsTheKeyType) {
    buildShop({{{"adKeyType", "Guid"}},
               {{"adKeyType", "Guid"}},
               {{"adKeyType", "ParentName"}},
               {{"adKeyType", "Input"}, {"key", "skin_red"}}});
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(shopButton(0).key, guid)) << shopButton(0).key;
    // Two Guid buttons under one parent must differ, since a shared key would make one unlock hide
    // both.
    EXPECT_NE(shopButton(0).key, shopButton(1).key);
    // The key is the name of the parent object, not the button's own name "Button2".
    EXPECT_EQ(shopButton(2).key, "Shop");
    EXPECT_EQ(shopButton(3).key, "skin_red");
}

TEST_F(ADButtonTest, AVideoUnlockStoresTheKeyAndTheButtonHidesOnTheNextFrame) {
    buildFacade();
    buildShop({{{"adKeyType", "Input"}, {"key", "skin_red"}}});
    frames(1);
    eng::Object& b = shopButton(0).object();
    b.get<eng::UiButton>()->invokeClick();
    // No frame runs between the click and this read, so the unlock has to be stored within the
    // click itself.
    EXPECT_EQ(pref("skin_red"), 1);
    EXPECT_TRUE(engine->log().contains("解锁"));
    EXPECT_TRUE(b.activeSelf()) << "the reward itself does not hide the button";
    frames(1);
    EXPECT_FALSE(b.activeSelf());
}

TEST_F(ADButtonTest, ButtonsUnderOneParentShareTheirUnlock) {
    buildFacade();
    buildShop({{{"adKeyType", "ParentName"}}, {{"adKeyType", "ParentName"}}});
    frames(1);
    // Only the first button is unlocked. The second hides as well because both read the same
    // entry, "Shop", on the next frame.
    shopButton(0).UnlockRewardAD();
    frames(1);
    EXPECT_EQ(pref("Shop"), 1);
    EXPECT_FALSE(engine->find("/Canvas/Shop")->child(0).activeSelf());
    EXPECT_FALSE(engine->find("/Canvas/Shop")->child(1).activeSelf());
}

TEST_F(ADButtonTest, AGuidUnlockLastsOnlyAsLongAsItsButton) {
    buildFacade();
    buildShop({{{"adKeyType", "Guid"}}});
    frames(1);
    // A copy is needed, because the button that owns the string is destroyed below and the old key
    // is compared after that.
    const std::string first = shopButton(0).key;
    shopButton(0).UnlockRewardAD();
    frames(1);
    ASSERT_FALSE(engine->find("/Canvas/Shop")->child(0).activeSelf());

    // The scene again, in this run and in a new run of the game.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Pass 0 rebuilds the shop in the running engine, pass 1 after a restart, so the fresh key
        // is tested in both cases.
        if (run == 1) restart();
        // The old Canvas has to go first; with two roots of that name, shopButton could find the
        // old, hidden button.
        for (eng::Object* r : engine->roots())
            if (r->name() == "Canvas") engine->destroyNow(*r);
        buildShop({{{"adKeyType", "Guid"}}});
        // A stored unlock hides its button within one frame, so a button still active after two
        // has found none.
        frames(2);
        // The key is made again for each built button, so the entry under the old one no longer
        // matches anything in the scene.
        EXPECT_NE(shopButton(0).key, first);
        EXPECT_TRUE(shopButton(0).object().activeSelf());
    }
    EXPECT_EQ(pref(first), 1) << "the old entry stays in the store";
}

TEST_F(ADButtonTest, AnInputKeyKeepsItsUnlockAcrossRuns) {
    prefs->setInt("skin_red", 1);
    // Flushed before the restart, so the new run has the value to read from the store.
    prefs->flush();
    restart();
    buildShop({{{"adKeyType", "Input"}, {"key", "skin_red"}}});
    frames(1);
    EXPECT_FALSE(engine->find("/Canvas/Shop")->child(0).activeSelf());
}

TEST_F(ADButtonTest, AButtonWithoutAKeyLogsAndStaysLocked) {
    AdEmpty& ads = buildFacade();
    buildShop({{{"adKeyType", "Input"}}});
    // Built as a root, so ParentName has no parent to take a key from. The shop button fails the
    // other way: its type is Input but no key is given.
    eng::Object& orphan =
        build({{"name", "Orphan"},
               {"components",
                {{{"type", "UiButton"}}, {{"type", "ADButton"}, {"adKeyType", "ParentName"}}}}});
    prefs->setInt("", 1);  // nothing may read an empty key as its unlock
    frames(1);
    for (ADButton* b : {&shopButton(0), orphan.get<ADButton>()}) {
        EXPECT_FALSE(b->hasKey());
        b->object().get<eng::UiButton>()->invokeClick();
        frames(1);
        EXPECT_TRUE(b->object().activeSelf());
    }
    EXPECT_FALSE(ads.onReward) << "no video is asked for a button that can store nothing";
    EXPECT_EQ(prefs->all().size(), 1u);  // only the "" written above
    int errors = 0;
    // Each matching entry adds 1, as a bool converts to int. The check below is a lower bound, one
    // error for each of the two buttons, so repeated messages do not break it.
    for (const auto& e : engine->log().entries())
        errors += e.level == eng::LogLevel::Error && e.text.find("ADButton") != std::string::npos;
    EXPECT_GE(errors, 2);
}

TEST_F(ADButtonTest, TheChestUnlocksTheFirstVisibleButtonOfItsList) {
    buildFacade();
    auto& manager = buildChest();
    buildShop({{{"adKeyType", "Input"}, {"key", "a"}},
               {{"adKeyType", "Input"}, {"key", "b"}},
               {{"adKeyType", "Input"}, {"key", "c"}}});
    // Hidden by hand and not by an unlock: "a" stays at 0, which shows that the chest picks by
    // visibility and not by the stored value.
    shopButton(0).object().setActive(false);
    manager.AddChestPanelReward(
        std::vector<eng::Ref<ADButton>>{&shopButton(0), &shopButton(1), &shopButton(2)},
        "解锁成功");
    auto& v = panel("ChestPanel_V");
    v.videoRewardAction();
    EXPECT_EQ(pref("a"), 0);
    EXPECT_EQ(pref("b"), 1);
    EXPECT_EQ(pref("c"), 0);
    // No frame has run since the reward, so here the button is hidden at once, unlike after a
    // video unlock. The next call depends on it: it passes over "a" and "b" and reaches "c".
    EXPECT_FALSE(shopButton(1).object().activeSelf());
    v.videoRewardAction();
    EXPECT_EQ(pref("c"), 1);
    const auto before = prefs->all();
    v.videoRewardAction();  // every button hidden: nothing happens
    EXPECT_EQ(prefs->all(), before);
}

}  // namespace
