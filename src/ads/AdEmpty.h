#pragma once
// The ad facade: the one component through which the game asks for advertisements and reward
// videos. A persistent singleton on its own object, with its canvas "CustomCanvas" holding the
// reward dialog and the loop dialog. Host calls go through AdvertisingSystem.
#include <cstdint>
#include <functional>
#include <string>

#include "ads/ActionList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace eng {
class Registry;
}

class AdEmpty : public eng::Component {
  public:
    /// The store the build is made for.
    enum class platformName { VIVO = 0, MI = 1, OPPO = 2 };

    /// The answer the facade gives itself when the host could not be asked for a video.
    static constexpr const char* kHostCallFailedAnswer = "fail: the host could not be called";
    /// How long Loading shows its panel, in real seconds.
    static constexpr double kLoadingSeconds = 4.0;
    /// Real seconds a reward video may go unanswered by the host before it counts as failed,
    /// so that a host that never answers cannot keep the game paused for good.
    static constexpr double kRewardAnswerSeconds = 90.0;
    /// The answer the facade gives itself when that time has passed.
    static constexpr const char* kNoAnswerAnswer = "fail: the host did not answer in time";

    // Settings and state, in the order the scene and snapshots list them.
    bool AdTag = false;
    // Per thread: engines on other threads (parallel level plays) have singletons of their own.
    static thread_local eng::Ref<AdEmpty> Instance;
    bool deletePrefs = false;
    static thread_local platformName platform;
    eng::Ref<eng::Object> loopDialog;
    eng::Ref<eng::Object> rewardDialog;
    std::function<void()> onReward;
    ActionList RewardVideoEndCallback;
    // Read by no game code; kept for the scenes.
    platformName testPlatform = platformName::VIVO;
    float delayShowTime = 300.0f;
    float loopShowTime = 30.0f;
    eng::Ref<eng::Object> Loading1;
    eng::Ref<eng::Object> Loading2;
    /// kRewardAnswerSeconds unless a test wants it shorter; not a scene field.
    double rewardAnswerSeconds = kRewardAnswerSeconds;

    static platformName CurrentPlatform() { return platform; }

    void onCreate() override;
    void onStart() override;

    // Advertisement requests; the static twins apply no store policy.
    void ADShowKaiPing();
    static void ADShowKaiPing_Static(eng::Engine& engine);
    void ADShowBanner();
    static void ADShowBanner_Static(eng::Engine& engine);
    void ADShowNative(bool apply);
    static void ADShowNative_Static(eng::Engine& engine);
    void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalTime_Static(eng::Engine& engine);
    void ADShowNative_IntervalNumber();
    static void ADShowNative_IntervalNumber_Static(eng::Engine& engine);
    void ADShowChaPing();
    static void ADShowChaPing_Static(eng::Engine& engine);
    void ADShowQuit();
    static void ADShowQuit_Static(eng::Engine& engine);
    void ADShowMoreExciting();
    static void ADShowMoreExciting_Static(eng::Engine& engine);
    void ADShowMobileType();
    static void ADShowMobileType_Static(eng::Engine& engine);
    void YinSiZhengCe();
    static void YinSiZhengCe_Static(eng::Engine& engine);
    void CloseAD();
    void OpenAD();
    void SignoutOnlyAccount();
    void Btn_DisableShowBanner();
    void Btn_EnableShowBanner();
    void Btn_CloseNativeAd();

    // Reward flow.
    void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
    void ShowRewardPanel(const std::string& dialog);
    void ADShowReward(const std::string& award);
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    void Btn_Yes();
    void Btn_No();
    void SetAdTagToTrue();

    // Loop dialog.
    void ShowLoopDialog();
    void Btn_YesLoop();
    void Btn_NoLoop();

    /// Shows the panel for kLoadingSeconds of real time, then hides it.
    void Loading(eng::Object& panel);

    // Lookups under the registered facade's object; a missing dialog raises MissingObjectError.
    eng::Object& LoopDialog();
    eng::Object& RewardDialog();
    eng::Object& DialogText();

  private:
    static AdEmpty& Registered();
    eng::Object& findUnder(const char* path);
    static eng::Routine HideAfter(eng::Ref<eng::Object> panel, double seconds);
    static eng::Routine GiveUpOnAnswer(eng::Ref<AdEmpty> facade, std::uint64_t request,
                                       double seconds);
    // The reward request the host has taken and not answered yet (0: none).
    std::uint64_t awaitedRequest_ = 0;
    std::uint64_t lastRequest_ = 0;
};

/// Registers AdEmpty with its fields, button methods and host receivers.
void registerAdEmpty(eng::Registry& registry);
