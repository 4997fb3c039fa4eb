// The hint stock on a real level: the counter and icon, spending one hint per run, and the
// reward video that refills one when none is left.
#include <gtest/gtest.h>

#include "level/GamePlayManager.h"
#include "platform/render/WorldVisuals.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "progress/ButtonManager.h"
#include "progress/GameRun.h"
#include "progress/HintManager.h"
#include "progress/PrefManager.h"

namespace {

using flow_test::GameRun;

struct HintLevel {
    explicit HintLevel(GameRun& r) : run(r) {}
    GameRun& run;
    std::string text() { return run.comp<eng::UiLabel>("/Level/Canvas/HintButton/HintText").text; }
    std::string icon() {
        return run.comp<eng::UiImage>("/Level/Canvas/HintButton/HintIcon").sprite;
    }
    bool hintShown() { return run.at("/Hint").activeSelf(); }
    void press() {
        run.comp<eng::UiButton>("/Level/Canvas/HintButton").invokeClick();
        run.frame();
    }
    int stock() { return PrefManager::Hints(run.e()); }
};

constexpr const char* kHappy = "sprites/ui/hint_happy.svg";
constexpr const char* kEmpty = "sprites/ui/hint_empty.svg";

TEST(HintButton, OneHintPerRunWhileTheStockLasts) {
    GameRun run(3);
    HintLevel l(run);
    EXPECT_EQ(l.text(), "提示 : 3");
    EXPECT_EQ(l.icon(), kHappy);
    EXPECT_FALSE(l.hintShown());
    l.press();
    EXPECT_TRUE(l.hintShown());
    EXPECT_EQ(l.text(), "提示 : 2");
    l.press();  // same run: nothing more
    EXPECT_EQ(l.stock(), 2);
    EXPECT_EQ(l.text(), "提示 : 2");
    EXPECT_EQ(run.calls("ADShowReward"), 0);

    // The hint line runs through its points once shown.
    auto& line = run.comp<eng::PolylineView>("/Hint");
    eng::Object& hint = run.at("/Hint");
    ASSERT_EQ(line.pointCount(), hint.childCount());
    for (int i = 0; i < hint.childCount(); ++i)
        EXPECT_EQ(line.point(i), hint.child(i).position());
}

TEST(HintButton, TheLastHintEmptiesTheIconAndOffersNoVideoInTheSameRun) {
    GameRun run(3);
    PrefManager::Hints(run.e(), 1);
    run.e().scenes().load(run.e().scenes().activeIndex());  // a new run of the level
    run.frame(2);
    HintLevel l(run);
    EXPECT_EQ(l.text(), "提示 : 1");
    l.press();
    EXPECT_TRUE(l.hintShown());
    EXPECT_EQ(l.text(), "提示 : 0");
    EXPECT_EQ(l.icon(), kEmpty);
    l.press();
    EXPECT_EQ(l.stock(), 0);
    EXPECT_EQ(run.calls("ADShowReward"), 0);
}

TEST(HintButton, WithNoHintLeftAVideoRefillsOneWithoutShowingIt) {
    for (bool pays : {true, false}) {
        SCOPED_TRACE(pays ? "video pays out" : "video fails");
        GameRun run(3, pays ? "pays" : "fails");
        PrefManager::Hints(run.e(), 0);
        run.e().scenes().load(run.e().scenes().activeIndex());
        run.frame(2);
        HintLevel l(run);
        EXPECT_EQ(l.text(), "提示 : 0");
        EXPECT_EQ(l.icon(), kEmpty);
        // A host that really shows videos; it answers a frame later.
        AdEmpty::Instance->AdTag = true;
        l.press();
        EXPECT_EQ(run.calls("ADShowReward"), 1);
        EXPECT_FALSE(AdEmpty::Instance->rewardDialog &&
                     AdEmpty::Instance->RewardDialog().activeSelf());
        EXPECT_EQ(run.e().time().timeScale(), 0.0f);  // paused while the video plays
        EXPECT_EQ(l.stock(), 0);                      // nothing before the answer
        run.host->outbox.push_back(
            {"AdEmpty", "ReceiveRewardFromAndroid", pays ? "Reward" : "fail"});
        run.frame(2);
        EXPECT_EQ(run.e().time().timeScale(), 1.0f);
        EXPECT_EQ(l.stock(), pays ? 1 : 0);
        EXPECT_EQ(l.text(), pays ? "提示 : 1" : "提示 : 0");
        EXPECT_EQ(l.icon(), pays ? kHappy : kEmpty);
        EXPECT_EQ(run.e().log().contains("notenough"), pays);
        EXPECT_FALSE(l.hintShown());
        if (!pays) continue;
        l.press();  // the refilled hint is spent by the next press
        EXPECT_TRUE(l.hintShown());
        EXPECT_EQ(l.stock(), 0);
        EXPECT_EQ(run.calls("ADShowReward"), 1);
    }
}

}  // namespace
