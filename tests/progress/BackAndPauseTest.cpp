// Esc and Backspace go back one step on every screen; the pause of a level stops its time and its
// sound until it is continued or left; the sound setting outlives the run.
#include <gtest/gtest.h>

#include "ads/ExtraInfoModule.h"
#include "platform/audio/AudioService.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "progress/GameRun.h"
#include "progress/PauseMenu.h"
#include "util/PrefKeys.h"
#include "progress/PrefManager.h"

namespace {

using flow_test::GameRun;

// Indices in the build's scene list; index 0 is the scene GameRun boots through before it reaches
// one of these.
constexpr int kMainMenu = 1, kMap = 2, kLevel1 = 3;

// Key down and key up are both fed before the first frame, so the game has to notice a press that
// begins and ends within one frame.
void press(GameRun& run, eng::Key key) {
    run.e().input().feedKeyDown(key);
    run.e().input().feedKeyUp(key);
    run.frame(2);  // the key's frame, then the scene load it may ask for
}

// Goes through the UI event system rather than calling the button directly, so a panel lying over
// the button can take the click. The win panel test depends on this.
void click(GameRun& run, const std::string& path) {
    eng::UiEvents::of(run.e()).click(path);
    run.frame(2);
}

// A missing object counts as not shown, so a false result alone does not prove that the path
// exists. Pair it with a check that the same path is shown at another moment.
bool shown(GameRun& run, const std::string& path) {
    eng::Object* o = run.e().find(path);
    return o && o->activeInHierarchy();
}

// Exactly one of opens and loads is set in a case; a non-null loads makes the test check the scene
// change and skip the panel steps.
struct BackCase {
    const char* name;
    int scene;
    eng::Key key;
    const char* opens;  // the panel the key opens, or nullptr
    const char* loads;  // the scene it goes to instead
};

class BackKeyOnEachScreen : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackKeyOnEachScreen, GoesBackOneStepAndAPanelItOpensClosesAgain) {
    const BackCase& c = GetParam();
    GameRun run(c.scene);
    press(run, c.key);
    if (c.loads) {
        EXPECT_EQ(run.e().scenes().activeName(), c.loads);
        return;
    }
    EXPECT_TRUE(shown(run, c.opens));
    EXPECT_EQ(run.e().scenes().activeIndex(), c.scene);
    // The same key has to close what it opened, without leaving the scene. On the main menu this
    // also shows that a second press does not confirm the quit dialog.
    press(run, c.key);
    EXPECT_FALSE(shown(run, c.opens));
    EXPECT_EQ(run.e().scenes().activeIndex(), c.scene);
    EXPECT_FALSE(run.e().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKeyOnEachScreen,
    ::testing::Values(
        BackCase{"MainMenuAsksBeforeQuitting", kMainMenu, eng::Key::Escape,
                 "/MenuExtras/QuitDialog", nullptr},
        BackCase{"MapGoesToTheMainMenu", kMap, eng::Key::Backspace, nullptr, "MainMenu"},
        BackCase{"LevelPauses", kLevel1, eng::Key::Escape, "/Level/Canvas/PausePanel", nullptr},
        BackCase{"LevelPausesOnBackspaceToo", kLevel1, eng::Key::Backspace,
                 "/Level/Canvas/PausePanel", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Three layers are stacked here, and one press may undo just one of them: the document, then the
// list, then the main menu itself, where going back means asking whether to quit.
TEST(BackKey, TheOpenPanelClosesBeforeTheScreenGoesBack) {
    GameRun run(kMainMenu);
    click(run, "/Canvas/PrivacyInfoButton");
    click(run, "/ExtraInfoModule/ExtraInfoPanel/btnPersonalInfo");
    ASSERT_TRUE(shown(run, "/ExtraInfoModule/ShowInfoPanel"));
    press(run, eng::Key::Escape);  // the document, back to the list
    EXPECT_FALSE(shown(run, "/ExtraInfoModule/ShowInfoPanel"));
    EXPECT_TRUE(shown(run, "/ExtraInfoModule/ExtraInfoPanel"));
    press(run, eng::Key::Escape);  // the list
    EXPECT_FALSE(shown(run, "/ExtraInfoModule/ExtraInfoPanel"));
    EXPECT_FALSE(shown(run, "/MenuExtras/QuitDialog"));
    press(run, eng::Key::Escape);  // only now the question
    EXPECT_TRUE(shown(run, "/MenuExtras/QuitDialog"));
    click(run, "/MenuExtras/QuitDialog/ConfirmButton");
    EXPECT_TRUE(run.e().quitRequested());
}

TEST(BackKey, OnTheMapTheChestPanelClosesFirst) {
    GameRun run(kMap);
    run.frame(60);  // the chest is offered half a second after the map opens
    ASSERT_TRUE(shown(run, "/ChestCanvas/ChestPanel_V"));
    press(run, eng::Key::Escape);
    EXPECT_FALSE(shown(run, "/ChestCanvas/ChestPanel_V"));
    // The scene is still the map, so the first press was used up by the chest panel and did not
    // reach the screen behind it as well.
    EXPECT_EQ(run.e().scenes().activeIndex(), kMap);
    press(run, eng::Key::Escape);
    EXPECT_EQ(run.e().scenes().activeName(), "MainMenu");
}

TEST(Pause, StopsGameTimeAndSoundUntilContinued) {
    GameRun run(kLevel1);
    auto& audio = eng::AudioService::ensure(run.e());
    click(run, "/Level/Canvas/PauseButton");
    ASSERT_TRUE(shown(run, "/Level/Canvas/PausePanel"));
    EXPECT_EQ(run.e().time().timeScale(), 0.0f);
    EXPECT_TRUE(audio.muted());
    const float t = run.e().time().time();
    run.frame(30);
    // Exact equality is intended: at time scale 0 the 30 frames must add nothing at all, not
    // merely very little.
    EXPECT_EQ(run.e().time().time(), t);

    // A press on the panel's shade is neither a stroke nor ink.
    const float ink = run.comp<eng::UiImage>("/Level/Canvas/PenCapacity").fillAmount();
    // Down, move and up get a frame of their own, as a real drag would, so a stroke would have
    // time to start and use ink if the pause let it through.
    run.e().input().feedPointerDown({20.0f, 20.0f});
    run.frame(1);
    run.e().input().feedPointerMove({300.0f, 400.0f});
    run.frame(1);
    run.e().input().feedPointerUp();
    run.frame(1);
    EXPECT_EQ(run.comp<eng::UiImage>("/Level/Canvas/PenCapacity").fillAmount(), ink);

    click(run, "/Level/Canvas/PausePanel/ContinueButton");
    EXPECT_FALSE(shown(run, "/Level/Canvas/PausePanel"));
    EXPECT_EQ(run.e().time().timeScale(), 1.0f);
    EXPECT_FALSE(audio.muted());
    run.frame(1);
    EXPECT_GT(run.e().time().time(), t);
}

// The time scale and the mute belong to the engine and not to the level, so they outlast a scene
// change. If leaving did not restore them, the next scene would start frozen and silent.
TEST(Pause, LeavingFromThePausePanelGivesTheNextSceneItsTime) {
    for (const char* button : {"RestartButton", "MapButton"}) {
        SCOPED_TRACE(button);
        GameRun run(kLevel1);
        press(run, eng::Key::Escape);
        ASSERT_EQ(run.e().time().timeScale(), 0.0f);
        click(run, std::string("/Level/Canvas/PausePanel/") + button);
        EXPECT_EQ(run.e().time().timeScale(), 1.0f);
        EXPECT_FALSE(eng::AudioService::ensure(run.e()).muted());
        // The first letter tells the two buttons apart: "RestartButton" loads the level again,
        // "MapButton" goes to the map.
        EXPECT_EQ(run.e().scenes().activeIndex(), button[0] == 'R' ? kLevel1 : kMap);
    }
}

TEST(Pause, LosingTheFocusPausesAndComingBackShowsThePanel) {
    GameRun run(kLevel1);
    run.e().input().feedFocus(false);
    run.frame(1);
    EXPECT_TRUE(run.comp<PauseMenu>("/Level/GameManager").paused);
    EXPECT_TRUE(eng::AudioService::ensure(run.e()).muted());
    // Getting the focus back must not resume the game by itself; after five more frames the panel
    // is up and time still stands.
    run.e().input().feedFocus(true);
    run.frame(5);
    EXPECT_TRUE(shown(run, "/Level/Canvas/PausePanel"));
    EXPECT_EQ(run.e().time().timeScale(), 0.0f);
}

TEST(SoundSetting, TheChoiceIsKeptAcrossARestart) {
    {
        GameRun run(kMainMenu, "sound");
        EXPECT_EQ(run.comp<eng::UiLabel>("/MenuExtras/SoundButton/Text").text, "声音：开");
        click(run, "/MenuExtras/SoundButton");
        EXPECT_EQ(run.comp<eng::UiLabel>("/MenuExtras/SoundButton/Text").text, "声音：关");
        EXPECT_TRUE(eng::AudioService::ensure(run.e()).muted());
        // Stops the destructor from deleting the preferences file. The block ends the first engine
        // before the second run opens the same file, which it finds through the shared tag
        // "sound".
        run.keepStore = true;
    }
    GameRun again(kLevel1, "sound", /*freshStore=*/false);
    EXPECT_EQ(again.prefs->getInt(PrefKeys::Sound, PrefKeys::SoundDefault), PrefKeys::SoundOff);
    EXPECT_TRUE(eng::AudioService::ensure(again.e()).muted());
    // A pause and a continue keep the sound off; the pause panel's button turns it back on.
    press(again, eng::Key::Escape);
    click(again, "/Level/Canvas/PausePanel/ContinueButton");
    // Pause and setting both mute the sound, so ending the pause may lift only its own share; a
    // plain unmute on continue would override the player's choice.
    EXPECT_TRUE(eng::AudioService::ensure(again.e()).muted());
    press(again, eng::Key::Escape);
    EXPECT_EQ(again.comp<eng::UiLabel>("/Level/Canvas/PausePanel/SoundButton/Text").text,
              "声音：关");
    // Pressed while the level is still paused: the store changes at once, and the sound itself is
    // checked after the pause has ended.
    click(again, "/Level/Canvas/PausePanel/SoundButton");
    EXPECT_EQ(again.prefs->getInt(PrefKeys::Sound, PrefKeys::SoundDefault), PrefKeys::SoundOn);
    click(again, "/Level/Canvas/PausePanel/ContinueButton");
    EXPECT_FALSE(eng::AudioService::ensure(again.e()).muted());
}

TEST(WinPanel, TakesTheClicksBeneathIt) {
    GameRun run(kLevel1);
    run.at("/Level/Canvas/LevComp").setActive(true);
    click(run, "/Level/Canvas/HintButton");  // at the button's centre, under the panel's shade
    EXPECT_EQ(PrefManager::Hints(run.e()), PrefKeys::HintDefault);
    // The second click is the control: with the panel gone the same path spends a hint, so the
    // first click was really blocked and did not just miss.
    run.at("/Level/Canvas/LevComp").setActive(false);
    click(run, "/Level/Canvas/HintButton");
    EXPECT_EQ(PrefManager::Hints(run.e()), PrefKeys::HintDefault - 1);
}

}  // namespace
