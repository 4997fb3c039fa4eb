// The chest module: tap mechanics, the video request, the opening, the show rules, the panel by
// orientation, hiding and the manager made without panels.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/admodule/ClipPlayer.h"
#include "platform/host/HostBridge.h"
#include "platform/host/RecordingHost.h"
#include "platform/ui/UiImage.h"
#include "progress/MapFixture.h"
#include "util/PrefKeys.h"

namespace {

using map_test::MapFixture;
using test::RecordingHost;
using Vospar::AdModule::AdModuleManager;
using Vospar::AdModule::ChestPanel;
using Vospar::AdModule::ClipPlayer;

// Tests call onAndroid before shown, because shown builds the facade with the adTag value that
// onAndroid sets.
class Chest : public MapFixture {
  protected:
    // Not owned here, and null until onAndroid has run, so videoCalls may be used only after it.
    RecordingHost* host = nullptr;
    int rewards = 0;

    /// Facade, manager and panels; the portrait panel shown with a counting reward.
    ChestPanel& shown(nlohmann::json settings = nlohmann::json::object()) {
        buildFacade(adTag);
        auto& m = buildChest(std::move(settings));
        m.AddChestPanelReward([this] { ++rewards; }, "恭喜获得奖励");
        m.ShowChestPanel();
        return panel("ChestPanel_V");
    }
    void onAndroid(bool enableAD) {
        // The restart comes first, so that the host logs to and is installed on the engine the
        // test goes on with.
        restart({.platform = "android"});
        auto owned = std::make_unique<RecordingHost>(&engine->log());
        // The plain pointer is taken before the move, which leaves the owning one empty.
        host = owned.get();
        host->flags["EnableAD"] = enableAD;
        eng::HostBridge::install(*engine, std::move(owned), eng::RunningPlatform::Android);
        adTag = true;
    }
    // Runs one frame after each click, so hits are a frame apart and stay well within the 0.3 s
    // after which the bar starts to sink.
    void hit(ChestPanel& p, int times) {
        for (int i = 0; i < times; ++i) {
            p.openChestButton->invokeClick();
            frames(1);
        }
    }
    int videoCalls() {
        int n = 0;
        // The argument is compared too, so reward requests made for other purposes are not
        // counted, nor is a call without an argument.
        for (const auto& c : host->calls)
            n += c.method == "ADShowReward" && c.arg == std::optional<std::string>("宝箱激励");
        return n;
    }
    bool adTag = false;
};

class ChestHits : public Chest, public ::testing::WithParamInterface<int> {};

// A hit is worth 0.025 of the bar, as four make 0.1: 40 quick hits fill it to 1, while 39 stop at
// 0.975 and the bar then sinks.
TEST_P(ChestHits, FortyQuickHitsOpenTheChestAndThirtyNineNever) {
    ChestPanel& p = shown();
    ASSERT_TRUE(p.object().activeSelf());
    hit(p, GetParam());
    // Ten seconds is far more than an opening takes, so a chest still shut after 39 hits will not
    // open late.
    seconds(10.0f);
    const bool opens = GetParam() >= 40;
    EXPECT_EQ(p.chestIsOpen, opens);
    EXPECT_EQ(rewards, opens ? 1 : 0);
    EXPECT_EQ(p.TipRewardPanel->activeSelf(), opens);
}

INSTANTIATE_TEST_SUITE_P(Hits, ChestHits, ::testing::Values(39, 40),
                         [](const auto& info) { return std::to_string(info.param) + "Hits"; });

TEST_F(Chest, TheTargetSinksByAHundredthPerSecondAfterPointThreeSecondsWithoutAHit) {
    ChestPanel& p = shown();
    hit(p, 4);
    const float top = p.fillAmountTarget;
    EXPECT_NEAR(top, 0.1f, 1e-6f);
    // With the frame that follows the last hit this makes 17 frames, at 60 a second about 0.283 s.
    frames(16);  // just under 0.3 s since the last hit, counting its own step
    EXPECT_FLOAT_EQ(p.fillAmountTarget, top);
    // By now 77 frames, or 1.283 s, have passed since the last hit. Less the 0.3 s of grace that
    // is 0.983 s of sinking, about 0.0098, which the tolerance of 0.0005 around 0.01 allows for.
    seconds(1.0f);
    EXPECT_NEAR(p.fillAmountTarget, top - 0.01f, 0.0005f);
    // The shown fill trails the target, so it gets a wider tolerance, while the progress bar image
    // must match the shown fill.
    EXPECT_NEAR(p.fillAmount(), p.fillAmountTarget, 0.002f);
    EXPECT_FLOAT_EQ(p.progressBar->fillAmount(), p.fillAmount());
}

TEST_F(Chest, TheOpeningRunsTheRewardOnceAndTheTipShowsItsTextHalfASecondLater) {
    ChestPanel& p = shown();
    hit(p, 40);
    // Stops on the first frame that finds the chest open, since the tip's half second is measured
    // from there. The limit of 120 frames is two seconds.
    for (int i = 0; i < 120 && !p.chestIsOpen; ++i)
        frames(1);
    ASSERT_TRUE(p.chestIsOpen);
    EXPECT_EQ(rewards, 1);
    // The tip is checked on both sides of its half second: still hidden at 0.4 s and shown at 0.6
    // s.
    seconds(0.4f);
    EXPECT_FALSE(p.TipRewardPanel->activeSelf());
    seconds(0.2f);
    ASSERT_TRUE(p.TipRewardPanel->activeSelf());
    EXPECT_EQ(p.TipRewardPanel->findChild("RewardText")->get<eng::UiLabel>()->text, "恭喜获得奖励");
    // Hits on a chest that is already open must not run the reward a second time.
    hit(p, 20);
    seconds(2.0f);
    EXPECT_EQ(rewards, 1);

    p.okButton->invokeClick();
    EXPECT_FALSE(p.TipRewardPanel->activeSelf());
    EXPECT_FALSE(p.object().activeSelf());
    // Shown again without a new attach: afresh, with the same reward.
    AdModuleManager::Instance(*engine).ShowChestPanel();
    EXPECT_FLOAT_EQ(p.fillAmount(), 0.0f);
    EXPECT_FALSE(p.chestIsOpen);
    hit(p, 40);
    seconds(2.0f);
    EXPECT_EQ(rewards, 2);
}

TEST_F(Chest, AtAQuarterTheVideoIsAskedOnceAndAnyAnswerOpensTheChest) {
    onAndroid(true);
    ChestPanel& p = shown();
    // Nine hits make 0.225, just under the quarter.
    hit(p, 9);
    seconds(0.5f);
    EXPECT_EQ(videoCalls(), 0) << "below a quarter";
    // The bar has sunk by about 0.002 in the meantime, so two more hits bring it to about 0.273,
    // past the quarter.
    hit(p, 2);
    seconds(0.5f);
    EXPECT_EQ(videoCalls(), 1);
    EXPECT_TRUE(p.rewardVideoPlayed);
    // Ten more hits reach only about 0.52, so tapping alone cannot open the chest here and the
    // opening below must come from the host's answer.
    hit(p, 10);
    seconds(1.0f);
    EXPECT_EQ(videoCalls(), 1) << "one request per showing";
    EXPECT_FALSE(p.chestIsOpen);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f) << "the chest's video does not pause";

    // Even a failed video opens the chest and runs the reward once.
    AdEmpty::Instance->ReceiveRewardFromAndroid("fail");
    seconds(1.0f);
    EXPECT_TRUE(p.chestIsOpen);
    EXPECT_EQ(rewards, 1);

    // A new showing may ask again, and the end-of-video entry stays single.
    p.ClosePanel();
    AdModuleManager::Instance(*engine).ShowChestPanel();
    // The bar starts empty at a new showing, so these twelve hits make 0.3 and cross the quarter
    // again.
    hit(p, 12);
    seconds(0.5f);
    EXPECT_EQ(videoCalls(), 2);
    // A second entry would mean that each showing adds its own callback, and one answer would then
    // be handled more than once.
    EXPECT_EQ(AdEmpty::Instance->RewardVideoEndCallback.Count(), 1u);
}

TEST_F(Chest, WithAdvertisingOffOnAndroidNoVideoIsAskedAndTappingStillOpens) {
    onAndroid(false);
    ChestPanel& p = shown();
    frames(1);  // the manager reads the host's EnableAD before its first frame
    EXPECT_FALSE(AdModuleManager::Instance(*engine).EnableAD);
    EXPECT_TRUE(engine->log().contains("获取 EnableAD:False"));
    // The hits pass the quarter on their way to a full bar, so a request would have been made here
    // if advertising were on.
    hit(p, 40);
    seconds(2.0f);
    EXPECT_EQ(videoCalls(), 0);
    EXPECT_TRUE(engine->log().contains("未启用广告 EnableAD:False"));
    EXPECT_TRUE(p.chestIsOpen);
}

TEST_F(Chest, TheAnimationSpeedFollowsTheBar) {
    ChestPanel& p = shown();
    auto& anim = *p.chestAnim;
    struct Band {
        float target, speed;
    };
    // One value is taken from inside each band; the exact limits between the bands are not tested
    // here.
    for (Band b : {Band{0.1f, 1.0f}, Band{0.35f, 1.5f}, Band{0.6f, 2.0f}, Band{0.9f, 2.5f}}) {
        // Sets the target directly instead of clicking. Even sinking for the whole half second
        // would cost it just 0.005, too little to leave the sampled band.
        p.fillAmountTarget = b.target;
        p.hitTimer = 0.0f;
        // Half a second lets the shown bar catch up with the new target before the speed is read.
        frames(30);
        EXPECT_FLOAT_EQ(anim.speed, b.speed) << b.target;
    }
    // The clip itself runs at that speed.
    const double before = anim.phase();
    frames(30);
    // The last band leaves the speed at 2.5, so 30 frames, or 0.5 s, play 1.25 s of the clip.
    // Divided by the length of a cycle, that is the expected change of phase.
    EXPECT_NEAR(anim.phase() - before, 0.5 * 2.5 / anim.cycleSeconds, 1e-3);
}

// The name becomes the suffix of the test's name, and secondsBetween is the wait between closing
// the panel and asking again.
struct RuleCase {
    const char* name;
    nlohmann::json settings;
    float secondsBetween;
    bool secondShows;
};

class ChestRules : public Chest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ChestRules, ASecondShowFollowsTheRules) {
    ChestPanel& p = shown(GetParam().settings);
    ASSERT_TRUE(p.object().activeSelf());
    p.ClosePanel();
    seconds(GetParam().secondsBetween);
    auto& m = AdModuleManager::Instance(*engine);
    m.ShowChestPanel();
    // Both the immediate and the delayed form are tried: where a rule forbids the second show,
    // neither may get past it. The 0.2 s that follow let the 0.1 s delay run out.
    m.ShowChestPanel(0.1f);
    seconds(0.2f);
    EXPECT_EQ(p.object().activeSelf(), GetParam().secondShows);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChestRules,
    ::testing::Values(
        RuleCase{"NoRules", nlohmann::json::object(), 0.0f, true},
        RuleCase{"OnlyOnce", {{"showChestOnlyOnce", true}}, 1.0f, false},
        RuleCase{"CoolDown", {{"showChestHaveCD", true}}, 10.0f, false},
        RuleCase{"CoolDownOver", {{"showChestHaveCD", true}, {"showChestCD", 1.0}}, 1.1f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chest, ShowOnlyOnceWritesItsKeyAtTheShowAndHoldsAcrossRuns) {
    buildFacade();
    auto& m = buildChest({{"showChestOnlyOnce", true}});
    m.ShowChestPanel(0.5f);
    // The show is due at 0.5 s, so the key is read at 0.3 s, before it, and at 0.6 s, after it.
    seconds(0.3f);
    EXPECT_EQ(pref("HasBeenShowChestPanel"), 0) << "not at the request";
    seconds(0.3f);
    EXPECT_EQ(pref("HasBeenShowChestPanel"), 1);
    // Writes the preferences out before the restart, as the next run has to find the key there.
    prefs->flush();

    restart();
    buildFacade();
    auto& again = buildChest({{"showChestOnlyOnce", true}});
    again.ShowChestPanel();
    again.ShowChestPanel(0.1f);
    seconds(0.3f);
    EXPECT_FALSE(panel("ChestPanel_V").object().activeSelf());
}

// The rules are applied when a show is requested, not when its delay ends. The second request is
// made before the first show starts the cooldown, so it is accepted too.
TEST_F(Chest, TwoDelayedRequestsBothPassTheRulesMadeAtTheirCall) {
    buildFacade();
    auto& m = buildChest({{"showChestHaveCD", true}});
    m.ShowChestPanel(0.5f);
    m.ShowChestPanel(0.5f);
    seconds(0.6f);
    EXPECT_TRUE(panel("ChestPanel_V").object().activeSelf());
    // The wait ends about 0.1 s after the show, so the timer has only just begun to run down.
    EXPECT_GT(m.chestCDTimer, 299.0f);
}

struct OrientationCase {
    eng::Orientation orientation;
    bool vertical;
};

class ChestOrientation : public Chest, public ::testing::WithParamInterface<OrientationCase> {};

// The editor takes the orientation from debugScreenOrientation and other platforms take it from
// the screen. The source that should be ignored holds a fixed value, Portrait on the screen or
// LandscapeLeft in the setting, so reading the wrong one fails at least one case.
TEST_P(ChestOrientation, OnlyUprightPortraitSelectsTheVerticalPanel) {
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor);
        restart({.platform = editor ? "editor-linux" : "desktop"});
        buildFacade();
        auto& m = buildChest({{"debugScreenOrientation", "LandscapeLeft"}});
        if (editor) {
            m.debugScreenOrientation = GetParam().orientation;
            engine->screen().orientation = eng::Orientation::Portrait;
        } else {
            engine->screen().orientation = GetParam().orientation;
        }
        m.ShowChestPanel();
        EXPECT_EQ(panel("ChestPanel_V").object().activeSelf(), GetParam().vertical);
        EXPECT_EQ(panel("ChestPanel_H").object().activeSelf(), !GetParam().vertical);
        EXPECT_EQ(m.currentChestPanel.get(),
                  &panel(GetParam().vertical ? "ChestPanel_V" : "ChestPanel_H"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, ChestOrientation,
    ::testing::Values(OrientationCase{eng::Orientation::Portrait, true},
                      OrientationCase{eng::Orientation::PortraitUpsideDown, false},
                      OrientationCase{eng::Orientation::LandscapeLeft, false},
                      OrientationCase{eng::Orientation::LandscapeRight, false}),
    [](const auto& info) {
        std::string name = eng::orientationName(info.param.orientation);
        std::replace(name.begin(), name.end(), '-', '_');  // test names take no hyphens
        return name;
    });

TEST_F(Chest, HideChestPanelWaitsTheGivenSecondsOrHidesAtOnceForNoNumber) {
    ChestPanel& p = shown();
    auto& m = AdModuleManager::Instance(*engine);
    // The delay comes as text because the host can send this call as a message. The panel is
    // checked at 0.4 s and at 0.6 s, on both sides of the 0.5 s.
    m.HideChestPanel("0.5");
    seconds(0.4f);
    EXPECT_TRUE(p.object().activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(p.object().activeSelf());

    m.ShowChestPanel();
    ASSERT_TRUE(p.object().activeSelf());
    // No frame runs between this call and the check, so a hide that was merely put off would be
    // noticed.
    m.HideChestPanel("abc");
    EXPECT_FALSE(p.object().activeSelf()) << "at once, within the call";
    bool logged = false;
    // The bad text must also be reported, as an exception entry that quotes it.
    for (const auto& e : engine->log().entries())
        logged |= e.level == eng::LogLevel::Exception && e.text.find("abc") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Chest, TheHostReachesTheThreeReceivers) {
    ChestPanel& p = shown();
    auto& m = AdModuleManager::Instance(*engine);
    // The messages use different letter case, FALSE here and True below, and both must be
    // understood.
    engine->postMessage("AdModuleManager", "SetEnableAD", "FALSE");
    engine->postMessage("AdModuleManager", "HideChestPanel", "0");
    // Posted messages take effect as frames run, so the state is checked only after these.
    frames(2);
    EXPECT_FALSE(m.EnableAD);
    EXPECT_FALSE(p.object().activeSelf());
    engine->postMessage("AdModuleManager", "SetEnableAD", "True");
    engine->postMessage("AdModuleManager", "ShowChestPanel", "");
    frames(1);
    EXPECT_TRUE(m.EnableAD);
    EXPECT_TRUE(p.object().activeSelf()) << "the host's show message opens the panel";
    EXPECT_FALSE(engine->log().contains("not delivered"));
    // The method exists on the manager but is not open to the host, so delivery must report
    // failure.
    EXPECT_FALSE(
        engine->deliverMessage("AdModuleManager", "SelectChestPanelByScreenOrientation", ""))
        << "other methods take no host messages";
}

TEST_F(Chest, AManagerMadeWithoutPanelsLogsAndDoesNothing) {
    // Instance makes the manager on first use when the scene has none, and later calls must return
    // that same one.
    auto& m = AdModuleManager::Instance(*engine);
    EXPECT_EQ(&AdModuleManager::Instance(*engine), &m);
    int ran = 0;
    m.AddChestPanelReward([&] { ++ran; }, "x");
    m.ShowChestPanel();
    m.ShowChestPanel(0.1f);
    m.HideChestPanel("0");
    seconds(0.3f);
    EXPECT_FALSE(m.currentChestPanel);
    EXPECT_EQ(ran, 0);
    int errors = 0;
    for (const auto& e : engine->log().entries())
        errors += e.level == eng::LogLevel::Error;
    // The four calls above, one to add a reward, two to show and one to hide, must leave at least
    // four errors between them.
    EXPECT_GE(errors, 4);
}

TEST_F(Chest, ASecondManagerRemovesOnlyItsComponent) {
    auto& first = buildChest();
    eng::Object& other =
        build({{"name", "Other"}, {"components", {{{"type", "AdModuleManager"}}}}});
    // The removal of the duplicate needs a frame to take effect.
    frames(1);
    EXPECT_EQ(&AdModuleManager::Instance(*engine), &first);
    EXPECT_EQ(other.get<AdModuleManager>(), nullptr);
    // Only the extra component goes; the object that carried it, with whatever else is on it,
    // stays.
    EXPECT_FALSE(other.destroyRequested());
}

}  // namespace
