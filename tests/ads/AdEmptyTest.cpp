/*
 * Drives the ad facade through a recording host and checks what reaches the host, the log, the
 * time scale and the dialogs. A reward request stores an action, may show a dialog or pause the
 * game, and ends when an answer text comes back, by direct call or as a host message delivered
 * during a frame. The registered instance and the store platform are static, so they outlive a
 * single engine and tests set the platform themselves where it matters. Tests that need another
 * running platform or a lacking host build their own engine and install the bridge before the
 * facade is created.
 */
#include "ads/AdEmpty.h"

#include <fstream>

#include "ads/FacadeFixture.h"
#include "support/QuietEngine.h"

namespace {

using P = AdEmpty::platformName;
using test::FacadeFixture;

class Facade : public FacadeFixture {};

// ---- creation --------------------------------------------------------------------------

TEST_F(Facade, ADuplicateDestroysItsWholeObjectAndTheFirstKeepsItsState) {
    installHost();
    AdEmpty& first = makeFacade();
    // The flag and the callback are set before the second facade exists, so their survival shows
    // that the duplicate neither replaced nor reset the first.
    first.SetAdTagToTrue();
    first.RewardVideoEndCallback.Add([] {});
    AdEmpty& second = makeFacade();
    // The Ref turns false once its object is destroyed, so it can be tested after the frame, when
    // the plain reference second must no longer be used.
    eng::Ref<eng::Object> secondObject(&second.object());
    engine.runFrame();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(AdEmpty::Instance.get(), &first);
    EXPECT_TRUE(first.AdTag);
    EXPECT_EQ(first.RewardVideoEndCallback.Count(), 1u);
    EXPECT_TRUE(first.object().persistent());
    EXPECT_TRUE(engine.log().contains("销毁自身"));
}

TEST_F(Facade, DeletePrefsWipesTheStoreAlsoWhenTheFacadeIsADuplicate) {
    // On the second pass a facade is already registered, so the one carrying deletePrefs is a
    // duplicate. The wipe must come even though that facade will destroy itself.
    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "duplicate" : "first");
        if (duplicate) makeFacade();
        prefs->setInt("_Hint", 0);
        prefs->setInt("Star3", 2);
        makeFacade({{"deletePrefs", true}});
        // Asked with hasKey because "_Hint" was stored as 0, and its value alone would not tell a
        // wiped entry from a kept one.
        EXPECT_FALSE(prefs->hasKey("_Hint"));
        EXPECT_FALSE(prefs->hasKey("Star3"));
    }
    prefs->setInt("Star3", 2);
    makeFacade();  // without the setting nothing is wiped
    EXPECT_TRUE(prefs->hasKey("Star3"));
}

TEST_F(Facade, TheStoreIsReadFromPlatformNameAndStaysVivoForAnythingElse) {
    // The match is exact: lower case, a longer name and a leading space all end as VIVO, so " MI"
    // is not trimmed to MI.
    const std::pair<const char*, P> rows[] = {
        {"", P::VIVO},   {"MI", P::MI},       {"OPPO", P::OPPO}, {"VIVO", P::VIVO},
        {"mi", P::VIVO}, {"XIAOMI", P::VIVO}, {" MI", P::VIVO},  {"oppo", P::VIVO},
    };
    for (auto& [store, expected] : rows) {
        SCOPED_TRACE(store);
        eng::Engine e(test::quietConfig());
        registerAdEmpty(e.registry());
        auto host = std::make_unique<test::RecordingHost>();
        if (*store) host->texts["platformName"] = store;  // "" stands for an absent field
        eng::HostBridge::install(e, std::move(host), eng::RunningPlatform::Android);
        // The platform is static and keeps the previous row's result, so it is set back before
        // this row's facade reads its host.
        AdEmpty::platform = P::VIVO;
        // The bridge has to be in place by now: the store is read while the facade is created, and
        // the check follows without a frame.
        e.scenes().instantiate("AdEmpty");
        EXPECT_EQ(AdEmpty::CurrentPlatform(), expected);
    }
    // A failed read (no host at all) leaves the store as it was.
    AdEmpty::platform = P::OPPO;
    // Starting from OPPO tells "left as it was" apart from a fall back to VIVO.
    makeFacade();
    EXPECT_EQ(AdEmpty::CurrentPlatform(), P::OPPO);
}

TEST_F(Facade, TheLogIsSwitchedOffBeforeTheFirstFrame) {
    makeFacade();
    engine.runFrame();
    engine.log().debug("after the start");
    engine.log().error("an error after the start");
    const auto& entries = engine.log().entries();
    // Switching the log off only clears the shown flag. Entries are still recorded, which is why
    // contains() below finds a line that was not shown, and why other tests can search the log
    // after the start.
    for (auto& e : entries) {
        bool beforeStart = e.text == "awake()..." || e.text == "赋值自身instance";
        // Only the two lines written while the facade wakes are shown. The error logged later is
        // held back too, so the switch covers more than debug output.
        EXPECT_EQ(e.shown, beforeStart) << e.text;
    }
    EXPECT_TRUE(engine.log().contains("after the start"));
}

// ---- store policy ----------------------------------------------------------------------

TEST_F(Facade, NativeAndInterstitialFollowTheStorePolicyAndTheStaticTwinsDoNot) {
    // One request on one store, with the host methods it must lead to, in order. An empty calls
    // list means that the request must stop before the host.
    struct Row {
        P store;
        std::function<void(AdEmpty&)> request;
        std::vector<std::string> calls;
        const char* logLine;  // "" for none expected
    };
    // Wraps a static function that takes the engine so that it fits the request signature, which
    // takes a facade; the facade argument is ignored.
    auto ctx = [this](void (*fn)(eng::Engine&)) { return [this, fn](AdEmpty&) { fn(engine); }; };
    // Outside MI a plain native request is blocked, while ADShowNative(true) passes. On OPPO the
    // interstitial member asks for a native ad, and that ad is not blocked. The static functions
    // skip both rules: on OPPO ADShowChaPing_Static still reaches ADShowChaPing. Btn_NoLoop also
    // gets its native ad on OPPO.
    const Row rows[] = {
        {P::VIVO, [](AdEmpty& f) { f.ADShowNative(false); }, {}, "非小米平台，原生已禁用"},
        {P::OPPO, [](AdEmpty& f) { f.ADShowNative(false); }, {}, "非小米平台，原生已禁用"},
        {P::MI, [](AdEmpty& f) { f.ADShowNative(false); }, {"ADShowNative"}, ""},
        {P::VIVO, [](AdEmpty& f) { f.ADShowNative(true); }, {"ADShowNative"}, ""},
        {P::OPPO, ctx(&AdEmpty::ADShowNative_Static), {"ADShowNative"}, ""},
        {P::OPPO,
         [](AdEmpty& f) { f.ADShowChaPing(); },
         {"ADShowNative"},
         "OPPO平台插屏自动转化为原生"},
        {P::OPPO, ctx(&AdEmpty::ADShowChaPing_Static), {"ADShowChaPing"}, ""},
        {P::VIVO, [](AdEmpty& f) { f.ADShowChaPing(); }, {"ADShowChaPing"}, ""},
        {P::MI, [](AdEmpty& f) { f.ADShowChaPing(); }, {"ADShowChaPing"}, ""},
        {P::OPPO, [](AdEmpty& f) { f.Btn_NoLoop(); }, {"ADShowNative"}, ""},
    };
    installHost();
    AdEmpty& f = makeFacade();
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(i++);
        // Changed under a living facade, so the policy has to look at the store on each request
        // and not keep a copy from its creation.
        AdEmpty::platform = r.store;
        host->calls.clear();
        engine.log().clearEntries();
        r.request(f);
        EXPECT_EQ(calls(), r.calls);
        if (*r.logLine) {
            EXPECT_TRUE(engine.log().contains(r.logLine));
        }
    }
}

// ---- reward flow -----------------------------------------------------------------------

TEST_F(Facade, OnlyExactlyRewardGrantsAndEveryAnswerEndsThePauseAndRunsTheEndList) {
    installHost();
    AdEmpty& f = makeFacade();
    int rewards = 0, ends = 0;
    f.RewardVideoEndCallback.Add([&] { ++ends; });
    f.onReward = [&] { ++rewards; };
    // Near misses in case, spaces, extra characters and position, so a comparison that ignores
    // case, trims or searches for a substring would fail here.
    const char* refused[] = {"reward", " Reward",     "Reward ",     "Reward!",  "REWARD",
                             "fail",   "Reward fail", "fail:Reward", "宝箱激励", ""};
    int answers = 0;
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Set by hand to stand for the pause, since no request is made in this test and the answer
        // is delivered directly.
        engine.time().setTimeScale(0.0f);
        f.ReceiveRewardFromAndroid(text);
        // Counts the answers of both loops. After the ten refused texts ends is 10, and the two
        // "Reward" answers take it to 11 and 12.
        ++answers;
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(ends, answers);
        EXPECT_TRUE(f.onReward);  // kept for a later "Reward"
    }
    // The first "Reward" uses up the action. The second finds none to run, but must still end the
    // pause and run the end list.
    for (int i = 0; i < 2; ++i) {
        engine.time().setTimeScale(0.0f);
        f.ReceiveRewardFromAndroid("Reward");
        ++answers;
        EXPECT_EQ(rewards, 1);  // once, not again on the second answer
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(ends, answers);
    }
    EXPECT_EQ(f.RewardVideoEndCallback.Count(), 1u);  // never emptied
}

TEST_F(Facade, ARewardActionThatThrowsStillEndsThePause) {
    AdEmpty& f = makeFacade();
    int ends = 0;
    f.RewardVideoEndCallback.Add([&] { ++ends; });
    f.onReward = [] { throw eng::IndexError("boom"); };
    engine.time().setTimeScale(0.0f);
    // The exception reaches the caller, yet the time scale is back and the end list has run.
    // Without that, a failing reward would leave the game frozen.
    EXPECT_THROW(f.ReceiveRewardFromAndroid("Reward"), eng::IndexError);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(ends, 1);
}

TEST_F(Facade, WithRealRewardsOffOffTheEditorARequestIsGrantedAtOnceWithoutDialog) {
    // AdTag keeps its default here. With the Android platform, that is the case in which the
    // facade grants the request inside the call, with no frame needed.
    installHost(eng::RunningPlatform::Android);
    AdEmpty& f = makeFacade();
    int rewards = 0;
    f.ShowRewardPanel("观看视频提前解锁新关卡", [&] { ++rewards; });
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(f.RewardDialog().activeSelf());
    EXPECT_TRUE(calls().empty());  // the facade answered itself
    // The log line of the reward call is written although the host is not called.
    EXPECT_TRUE(engine.log().contains("ADShowReward:Reward"));
}

TEST_F(Facade, InTheEditorOrWithRealRewardsOnATextShowsTheDialog) {
    struct Row {
        eng::RunningPlatform platform;
        bool adTag;
    };
    for (Row r : {Row{eng::RunningPlatform::EditorLinux, false},
                  Row{eng::RunningPlatform::EditorWindows, false},
                  Row{eng::RunningPlatform::Android, true}}) {
        SCOPED_TRACE(eng::runningPlatformName(r.platform));
        // Each row needs its own engine, because the bridge is given its running platform when it
        // is installed.
        eng::Engine e(test::quietConfig());
        registerAdEmpty(e.registry());
        auto owned = std::make_unique<test::RecordingHost>();
        // Ownership moves into the bridge on the next line; this plain pointer keeps the recorded
        // calls readable while the engine lives.
        test::RecordingHost* h = owned.get();
        eng::HostBridge::install(e, std::move(owned), r.platform);
        AdEmpty& f = *e.scenes().instantiate("AdEmpty").get<AdEmpty>();
        f.AdTag = r.adTag;
        int rewards = 0;

        // Neither 0 nor 1, so an untouched scale can be told from a paused one and from one that
        // was ended by an answer.
        e.time().setTimeScale(0.5f);
        f.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
        EXPECT_TRUE(f.RewardDialog().activeSelf());
        EXPECT_EQ(f.DialogText().get<eng::UiLabel>()->text, "观看视频解锁");
        EXPECT_EQ(e.time().timeScale(), 0.5f);  // the player decides first
        EXPECT_TRUE(h->calls.empty());

        f.Btn_No();
        EXPECT_FALSE(f.RewardDialog().activeSelf());
        EXPECT_EQ(e.time().timeScale(), 0.5f);
        EXPECT_EQ(rewards, 0);
        EXPECT_TRUE(f.onReward);  // stays until the next request

        // Replaces the action left over from the refused request. Both raise the same counter, so
        // the total of 1 below shows that the old one did not run as well.
        f.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
        f.Btn_Yes();
        EXPECT_FALSE(f.RewardDialog().activeSelf());
        if (r.adTag) {
            EXPECT_EQ(e.time().timeScale(), 0.0f);  // paused until the host answers
            EXPECT_EQ(h->methods(), std::vector<std::string>{"ADShowReward"});
            // A posted message is delivered during the next frame, hence the runFrame. In the
            // editor rows Btn_Yes has already granted the reward by itself.
            e.postMessage("AdEmpty", "ReceiveRewardFromAndroid", "Reward");
            e.runFrame();
        }
        EXPECT_EQ(rewards, 1);
        // An answer sets the scale to 1 and does not bring back the 0.5 from before the request.
        EXPECT_EQ(e.time().timeScale(), 1.0f);
    }
}

TEST_F(Facade, AnEmptyTextWithRealRewardsOnPausesUntilTheHostAnswers) {
    installHost();
    AdEmpty& f = makeFacade({{"AdTag", true}});
    int rewards = 0;
    // The empty text skips the dialog, so the request goes to the host at once and the game pauses
    // inside this call.
    f.ShowRewardPanel("", [&] { ++rewards; });
    EXPECT_FALSE(f.RewardDialog().activeSelf());
    EXPECT_EQ(timeScale(), 0.0f);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].arg, "Reward");
    // Frames go on running at time scale 0, and none of them may end the pause while the answer is
    // outstanding.
    for (int i = 0; i < 5; ++i)
        engine.runFrame();
    EXPECT_EQ(timeScale(), 0.0f);
    // Messages in the outbox are handed over during the next frame, the way a host's answer
    // arrives.
    host->outbox.push_back({"AdEmpty", "ReceiveRewardFromAndroid", "Reward"});
    engine.runFrame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Facade, ARewardVideoNeverAnsweredCountsAsFailedAfterItsLimit) {
    installHost();
    AdEmpty& f = makeFacade({{"AdTag", true}});
    f.rewardAnswerSeconds = 0.5;  // 30 frames
    int rewards = 0, ends = 0;
    f.RewardVideoEndCallback.Add([&] { ++ends; });

    // Answered in time: its limit passing later must not end the next request's pause.
    f.ShowRewardPanel("", [&] { ++rewards; });
    // Frame count from the first request: it is answered in frame 2, and the ten frames below lead
    // to frame 12, where the second request starts.
    engine.runFrame();
    host->outbox.push_back({"AdEmpty", "ReceiveRewardFromAndroid", "Reward"});
    engine.runFrame();
    ASSERT_EQ(rewards, 1);
    for (int i = 0; i < 10; ++i)
        engine.runFrame();
    f.ShowRewardPanel("", [&] { ++rewards; });
    // These 25 frames lead to frame 37. The first request's limit fell at frame 30, the second's
    // falls at 42, so the pause must still hold.
    for (int i = 0; i < 25; ++i)
        engine.runFrame();
    EXPECT_EQ(timeScale(), 0.0f) << "the first request's limit has passed, not the second's";
    EXPECT_EQ(ends, 1);

    // Ten more frames reach frame 47, past the second limit at 42. A timed-out video counts as a
    // refusal: the end list runs, but the reward does not.
    for (int i = 0; i < 10; ++i)
        engine.runFrame();
    EXPECT_EQ(timeScale(), 1.0f) << "never answered: failed after its limit";
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(engine.log().contains("has not answered the reward video"));
}

TEST_F(Facade, AFailedRewardCallEndsThePauseAndRunsTheEndListWithoutReward) {
    // No activity at all, and a host that lacks the method.
    for (bool lacking : {false, true}) {
        SCOPED_TRACE(lacking ? "host lacks ADShowReward" : "no activity");
        eng::Engine e(test::quietConfig());
        registerAdEmpty(e.registry());
        // Left empty for the first pass, so the bridge is installed with a null host. The second
        // pass has a host that refuses only the reward method.
        std::unique_ptr<test::RecordingHost> h;
        if (lacking) {
            h = std::make_unique<test::RecordingHost>();
            h->lacks = {"ADShowReward"};
        }
        eng::HostBridge::install(e, std::move(h), eng::RunningPlatform::Android);
        AdEmpty& f = *e.scenes().instantiate("AdEmpty").get<AdEmpty>();
        f.SetAdTagToTrue();
        int rewards = 0, ends = 0;
        f.RewardVideoEndCallback.Add([&] { ++ends; });
        // The failure is handled inside this call: the checks below run without a frame and
        // without waiting for the answer limit.
        f.ShowRewardPanel("", [&] { ++rewards; });
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(e.time().timeScale(), 1.0f);
        // The action is kept, as after a refused answer, so a later "Reward" could still run it.
        EXPECT_TRUE(f.onReward);
    }
}

TEST_F(Facade, OneArgumentRequestShowsTheDialogAndAsksWithoutPausing) {
    installHost();
    AdEmpty& f = makeFacade({{"AdTag", true}});
    // This overload takes no action and does not wait for a Yes: the host is asked straight away
    // while the dialog is up.
    f.ShowRewardPanel("看视频");
    EXPECT_TRUE(f.RewardDialog().activeSelf());
    EXPECT_EQ(dialogText(f), "看视频");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(calls(), std::vector<std::string>{"ADShowReward"});
    // With no action pending, the answer must pass without an error.
    f.ReceiveRewardFromAndroid("Reward");
    EXPECT_TRUE(f.RewardDialog().activeSelf());  // stays up after the answer
}

// ---- loop dialog, loading panel, receivers ---------------------------------------------

TEST_F(Facade, TheLoopDialogAsksForANativeAdOnEveryStoreAndItsYesPausesForAVideo) {
    installHost();
    AdEmpty& f = makeFacade({{"AdTag", true}});
    // VIVO blocks a plain native request, so a call that arrives here shows that the loop dialog
    // goes round that rule.
    AdEmpty::platform = P::VIVO;
    f.ShowLoopDialog();  // outside the boot scene (no build list here)
    EXPECT_EQ(calls(), std::vector<std::string>{"ADShowNative"});
    EXPECT_TRUE(f.LoopDialog().activeSelf());
    // A trap: if Btn_YesLoop left this action in place, the "Reward" below would run it and fail
    // the test.
    f.onReward = [] { FAIL() << "the loop video replaces the pending action"; };
    f.Btn_YesLoop();
    EXPECT_FALSE(f.LoopDialog().activeSelf());
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"ADShowNative", "ADShowReward"}));
    f.ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Facade, LoadingHidesItsPanelAfterFourRealSecondsEvenWhilePaused) {
    AdEmpty& f = makeFacade();
    eng::Object& panel = engine.createObject("Panel");
    panel.setActive(false);
    engine.runFrame();
    // At scale 0 a timer in game time would not advance, so the panel can only close by real time.
    engine.time().setTimeScale(0.0f);
    f.Loading(panel);
    EXPECT_TRUE(panel.activeSelf());
    for (int i = 0; i < 230; ++i)  // 3.83 s at 60 frames a second
        engine.runFrame();
    EXPECT_TRUE(panel.activeSelf());
    // 250 frames in total make 4.17 s, just past the four seconds, while the 230 before were just
    // short.
    for (int i = 0; i < 20; ++i)
        engine.runFrame();
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(Facade, HostMessagesReachOnlyTheThreeListedReceivers) {
    installHost();
    AdEmpty& f = makeFacade();
    int rewards = 0;
    f.onReward = [&] { ++rewards; };
    // Names of facade operations and one outsider, each sent with "Reward" as its argument. None
    // may have an effect, even where the facade has a method of that name.
    for (const char* method : {"Btn_Yes", "Btn_YesLoop", "ADShowReward", "ShowRewardPanel",
                               "ADShowChaPing", "CloseAD", "onCreate"})
        host->outbox.push_back({"AdEmpty", method, "Reward"});
    engine.runFrame();
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(f.LoopDialog().activeSelf());
    EXPECT_FALSE(f.RewardDialog().activeSelf());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(rewards, 0);

    // All three arrive in one frame. The reward still counts, so opening the loop dialog leaves
    // the pending action alone; only its Yes button replaces it.
    host->outbox = {{"AdEmpty", "SetAdTagToTrue", ""},
                    {"AdEmpty", "ShowLoopDialog", ""},
                    {"AdEmpty", "ReceiveRewardFromAndroid", "Reward"}};
    engine.runFrame();
    EXPECT_TRUE(f.AdTag);
    EXPECT_TRUE(f.LoopDialog().activeSelf());
    EXPECT_EQ(rewards, 1);
}

TEST_F(Facade, TheDialogButtonsAreWiredOnceToTheRegisteredFacade) {
    installHost();
    AdEmpty& f = makeFacade({{"AdTag", true}});
    int rewards = 0;
    f.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
    // Wiring happens when the dialog is read. A second wiring would make one click on Yes ask the
    // host twice.
    f.RewardDialog();  // later reads do not wire again
    click(f, "RewardDialog/Button_No");
    EXPECT_FALSE(f.RewardDialog().activeSelf());
    EXPECT_TRUE(calls().empty());

    f.ShowRewardPanel("观看视频解锁", [&] { ++rewards; });
    click(f, "RewardDialog/Button_Yes");
    EXPECT_EQ(calls(), std::vector<std::string>{"ADShowReward"});  // one call: wired once
    EXPECT_EQ(timeScale(), 0.0f);

    AdEmpty::platform = P::OPPO;
    f.ShowLoopDialog();
    click(f, "LoopDialog/Button_No");
    EXPECT_FALSE(f.LoopDialog().activeSelf());
    // The first native call comes from opening the loop dialog, the second from its No button,
    // both on a store that blocks the plain request.
    EXPECT_EQ(calls(), (std::vector<std::string>{"ADShowReward", "ADShowNative", "ADShowNative"}));
    f.ShowLoopDialog();
    click(f, "LoopDialog/Button_Yes");
    // Reopening the dialog has added one more native call, so only the last entry is compared.
    EXPECT_EQ(calls().back(), "ADShowReward");
}

TEST_F(Facade, AMissingDialogIsAClearErrorNamingThePath) {
    // The component is added to an object without children, so no dialog can be found below it.
    eng::Object& o = engine.createObject("Bare");
    AdEmpty& f = o.add<AdEmpty>();
    try {
        // Adding the component raised nothing; the lookup happens on this read, and the error must
        // name the path that was searched.
        f.RewardDialog();
        FAIL() << "no error";
    } catch (const eng::MissingObjectError& e) {
        EXPECT_NE(std::string(e.what()).find("CustomCanvas/Panel/RewardDialog"), std::string::npos);
    }
}

}  // namespace

namespace {

// A two-scene build whose boot scene holds a facade.
TEST(FacadeScenes, TheLoopDialogWaitsOutTheBootSceneAndTheFacadeSurvivesLoads) {
    namespace fs = std::filesystem;
    fs::path assets = fs::path(::testing::TempDir()) / "facade-scenes";
    fs::create_directories(assets / "scenes");
    // The smallest tree the lookup accepts: the dialog with its two buttons, nested below under
    // CustomCanvas/Panel. It starts inactive, so an open dialog can only come from the call.
    nlohmann::json dialog = {{"name", "LoopDialog"},
                             {"active", false},
                             {"children", {{{"name", "Button_No"}}, {{"name", "Button_Yes"}}}}};
    nlohmann::json facade = {{"name", "AdEmpty"},
                             {"components", {{{"type", "AdEmpty"}}}},
                             {"children",
                              {{{"name", "CustomCanvas"},
                                {"children", {{{"name", "Panel"}, {"children", {dialog}}}}}}}}};
    // The order in the build list gives the indices used below: Boot is 0 and MainMenu is 1.
    std::ofstream(assets / "scenes" / "build.json") << R"({"scenes":["Boot","MainMenu"]})";
    std::ofstream(assets / "scenes" / "Boot.json") << nlohmann::json{{"objects", {facade}}};
    std::ofstream(assets / "scenes" / "MainMenu.json") << R"({"objects":[{"name":"Menu"}]})";

    eng::Engine e(test::quietConfig({.assetsDir = assets}));
    registerAdEmpty(e.registry());
    auto owned = std::make_unique<test::RecordingHost>();
    test::RecordingHost* host = owned.get();
    eng::HostBridge::install(e, std::move(owned), eng::RunningPlatform::Android);
    e.scenes().loadBuildList();
    e.scenes().loadNow(0);
    AdEmpty* f = AdEmpty::Instance.get();
    ASSERT_TRUE(f);

    f->ShowLoopDialog();
    // In scene 0 the request is dropped: no native ad is asked for and the dialog stays closed.
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(f->LoopDialog().activeSelf());

    // load() takes effect during the next frame, unlike loadNow above, so the frame has to run
    // before the index is checked.
    e.scenes().load(1);
    e.runFrame();
    ASSERT_EQ(e.scenes().activeIndex(), 1);
    EXPECT_EQ(AdEmpty::Instance.get(), f);  // the same facade, kept across the load
    f->ShowLoopDialog();
    EXPECT_EQ(host->methods(), std::vector<std::string>{"ADShowNative"});
    EXPECT_TRUE(f->LoopDialog().activeSelf());
    fs::remove_all(assets);
}

}  // namespace
