/*
 * Passes the game's advertisement requests on to AdvertisingSystem and runs the dialogs and the
 * pause around reward videos. One registered instance, kept across scene loads, holds the shared
 * state: the pending reward in onReward, the cached dialogs and the id of the request still
 * awaiting an answer. A reward request stores its action, sets the time scale to 0 in most paths
 * and calls ADShowReward; the answer, from the host, from a timeout or made up locally, ends in
 * ReceiveRewardFromAndroid, which runs the action if it was earned and lets time run again.
 */
#include "ads/AdEmpty.h"

#include <utility>

#include "ads/AdvertisingSystem.h"
#include "ads/DialogToolkit.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/host/HostBridge.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"

// Both are per thread, so an engine running on another thread registers its own facade and has its
// own platform.
thread_local eng::Ref<AdEmpty> AdEmpty::Instance;
thread_local AdEmpty::platformName AdEmpty::platform = AdEmpty::platformName::VIVO;

namespace {
// Relative to the facade's own object, where findUnder starts its search.
constexpr const char* kRewardDialogPath = "CustomCanvas/Panel/RewardDialog";
constexpr const char* kLoopDialogPath = "CustomCanvas/Panel/LoopDialog";
}  // namespace

template <>
struct eng::EnumNames<AdEmpty::platformName> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"VIVO", 0}, {"MI", 1}, {"OPPO", 2}};
    }
};

// ---- lifecycle -------------------------------------------------------------------------

void AdEmpty::onCreate() {
    auto& log = engine().log();
    log.debug("awake()...");
    // Before the singleton check: a duplicate with the setting wipes the store too.
    if (deletePrefs) {
        if (auto* prefs = engine().findService<eng::Preferences>())
            prefs->eraseAll();
        else
            log.error("AdEmpty: deletePrefs is set but there is no preferences store");
    }
    // The first facade wins. A later one destroys its own object and returns before it can touch
    // Instance or the platform.
    if (Instance && Instance.get() != this) {
        log.debug("销毁自身");
        engine().destroy(object());
        return;
    }
    log.debug("赋值自身instance");
    Instance = this;
    // Instance has to outlive the scene that created it, since later scenes reach the facade
    // through it.
    object().keepAcrossLoads();

    // The match is exact: without a host value, or with another text such as "mi", the platform
    // stays what it was, VIVO at first.
    eng::HostValue<std::string> store = eng::readHostStaticText(engine(), "platformName");
    if (store) {
        if (*store.value == "MI")
            platform = platformName::MI;
        else if (*store.value == "VIVO")
            platform = platformName::VIVO;
        else if (*store.value == "OPPO")
            platform = platformName::OPPO;
    }
}

void AdEmpty::onStart() {
    // The log belongs to the engine, so this setting reaches every user of it, not just the
    // facade.
    engine().log().setEnabled(false);
}

// The reward panels and dialog lookups go through here instead of `this`, so a call made on
// another instance still works on the registered one's state.
AdEmpty& AdEmpty::Registered() {
    return *Instance;  // MissingObjectError when no facade is registered
}

// ---- advertisement requests ------------------------------------------------------------

void AdEmpty::ADShowKaiPing() {
    AdvertisingSystem::ADShowKaiPing(engine());
}
// The _Static forms need an engine but no facade. They also skip the platform rules:
// ADShowNative_Static asks on every platform, and ADShowChaPing_Static never turns into a native
// ad.
void AdEmpty::ADShowKaiPing_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowKaiPing(engine);
}
void AdEmpty::ADShowBanner() {
    AdvertisingSystem::ADShowBanner(engine());
}
void AdEmpty::ADShowBanner_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowBanner(engine);
}

void AdEmpty::ADShowNative(bool apply) {
    // `apply` overrides the platform rule: on VIVO, false only logs while true sends the request.
    if (platform == platformName::MI || apply)
        AdvertisingSystem::ADShowNative(engine());
    else
        engine().log().debug("非小米平台，原生已禁用");
}
void AdEmpty::ADShowNative_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowNative(engine);
}

void AdEmpty::ADShowNative_IntervalTime() {
    AdvertisingSystem::ADShowNative_IntervalTime(engine());
}
void AdEmpty::ADShowNative_IntervalTime_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowNative_IntervalTime(engine);
}
void AdEmpty::ADShowNative_IntervalNumber() {
    AdvertisingSystem::ADShowNative_IntervalNumber(engine());
}
void AdEmpty::ADShowNative_IntervalNumber_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowNative_IntervalNumber(engine);
}

void AdEmpty::ADShowChaPing() {
    if (platform == platformName::OPPO) {
        AdvertisingSystem::ADShowNative(engine());
        engine().log().debug("OPPO平台插屏自动转化为原生");
    } else {
        AdvertisingSystem::ADShowChaPing(engine());
    }
}
void AdEmpty::ADShowChaPing_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowChaPing(engine);
}

void AdEmpty::ADShowQuit() {
    AdvertisingSystem::ADShowQuit(engine());
}
void AdEmpty::ADShowQuit_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowQuit(engine);
}
void AdEmpty::ADShowMoreExciting() {
    AdvertisingSystem::ADShowMoreExciting(engine());
}
void AdEmpty::ADShowMoreExciting_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowMoreExciting(engine);
}
void AdEmpty::ADShowMobileType() {
    AdvertisingSystem::ADShowMobileType(engine());
}
void AdEmpty::ADShowMobileType_Static(eng::Engine& engine) {
    AdvertisingSystem::ADShowMobileType(engine);
}
void AdEmpty::YinSiZhengCe() {
    AdvertisingSystem::YinSiZhengCe(engine());
}
void AdEmpty::YinSiZhengCe_Static(eng::Engine& engine) {
    AdvertisingSystem::YinSiZhengCe(engine);
}

void AdEmpty::CloseAD() {
    engine().log().debug("关闭广告");
    AdvertisingSystem::CloseAD(engine());
}
void AdEmpty::OpenAD() {
    engine().log().debug("打开广告");
    AdvertisingSystem::OpenAD(engine());
}
void AdEmpty::SignoutOnlyAccount() {
    AdvertisingSystem::CallActivity(engine(), std::nullopt, "SignOutOnlyAccount");
}
void AdEmpty::Btn_DisableShowBanner() {
    AdvertisingSystem::CallActivity(engine(), "DisableShowBanner", "DisableShowBanner");
}
void AdEmpty::Btn_EnableShowBanner() {
    AdvertisingSystem::CallActivity(engine(), "EnableShowBanner", "EnableShowBanner");
}
// The two names differ here, so one cannot be derived from the other.
void AdEmpty::Btn_CloseNativeAd() {
    AdvertisingSystem::CallActivity(engine(), "CloseNativeAd", "DestroyNativeAd");
}

// ---- reward flow -----------------------------------------------------------------------

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
    AdEmpty& f = Registered();
    // Without dialog text, or with AdTag off outside the editor, there is no question to ask and
    // the request goes out at once. The action is stored before ADShowReward because the answer
    // can arrive inside that call.
    if (dialog.empty() || (!f.AdTag && !eng::runningInEditor(engine()))) {
        engine().time().setTimeScale(0.0f);
        f.onReward = std::move(action);
        f.ADShowReward("Reward");
        return;
    }
    // The label is looked up first: if the dialog is missing, this throws before the action is
    // stored. Time is not stopped here; Btn_Yes does that once the player agrees.
    SetDialogLabelText(f.DialogText(), dialog);
    f.RewardDialog().setActive(true);
    f.onReward = std::move(action);
}

void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    AdEmpty& f = Registered();
    // An empty action displaces one left from an earlier panel, which this video would otherwise
    // pay out.
    f.onReward = [] {};
    SetDialogLabelText(f.DialogText(), dialog);
    f.RewardDialog().setActive(true);
    f.ADShowReward("Reward");
}

void AdEmpty::ADShowReward(const std::string& award) {
    // With AdTag off no host is asked and the award text itself becomes the answer, so "Reward"
    // pays at once, within this call.
    if (AdTag) {
        // A host that cannot be asked never answers; answer for it so the pause ends.
        if (!AdvertisingSystem::ADShowReward(engine(), award)) {
            ReceiveRewardFromAndroid(kHostCallFailedAnswer);
            return;
        }
        // Nor may one that took the request and went silent keep the game paused.
        awaitedRequest_ = ++lastRequest_;
        // The routine carries this request's id, so it can tell later whether its own request is
        // still the open one.
        startRoutine(GiveUpOnAnswer(eng::Ref<AdEmpty>(this), awaitedRequest_, rewardAnswerSeconds));
        return;
    }
    engine().log().debug("ADShowReward:" + award);
    ReceiveRewardFromAndroid(award);
}

void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    // Any answer closes the open request, so its timeout finds nothing left to do.
    awaitedRequest_ = 0;
    std::function<void()> action;
    AdEmpty* registered = Instance.get();
    // Only the exact text "Reward" pays; "reward" or "Reward2" merely ends the pause. The action
    // is taken from the registered facade, which need not be this instance.
    if (rewardIndex.find("fail") == std::string::npos && rewardIndex == "Reward" && registered &&
        registered->onReward)
        action = std::exchange(registered->onReward, nullptr);  // cleared first: runs once
    // Runs for failed videos too. The time scale comes first, so a callback that throws cannot
    // keep the game paused.
    auto finish = [this] {
        engine().time().setTimeScale(1.0f);
        engine().log().debug("激励视频播放结束回调");
        RewardVideoEndCallback.RunAll();
    };
    if (action) {
        try {
            action();
        } catch (...) {
            // A failing reward must not leave the game paused.
            finish();
            throw;
        }
    }
    finish();
}

void AdEmpty::Btn_Yes() {
    // The pause must precede the request: with AdTag off the answer comes inside ADShowReward and
    // sets the scale to 1, and a 0 set afterwards would stick.
    engine().time().setTimeScale(0.0f);
    RewardDialog().setActive(false);
    ADShowReward("Reward");
}

void AdEmpty::Btn_No() {
    RewardDialog().setActive(false);
}

void AdEmpty::SetAdTagToTrue() {
    AdTag = true;
}

// ---- loop dialog -----------------------------------------------------------------------

void AdEmpty::ShowLoopDialog() {
    // In the scene with index 0 the host's message has no effect: no ad and no dialog.
    if (engine().scenes().activeIndex() == 0) return;
    // Passing true asks for the native ad on every platform, not just MI.
    ADShowNative(true);
    LoopDialog().setActive(true);
}

void AdEmpty::Btn_YesLoop() {
    engine().time().setTimeScale(0.0f);
    LoopDialog().setActive(false);
    // This video has no reward of its own, so an action still stored from a reward panel must not
    // run on its answer.
    onReward = [] {};
    ADShowReward("Reward");
}

void AdEmpty::Btn_NoLoop() {
    LoopDialog().setActive(false);
    // Goes through the member, so on OPPO declining asks for a native ad instead.
    ADShowChaPing();
}

// ---- loading panel ---------------------------------------------------------------------

void AdEmpty::Loading(eng::Object& panel) {
    panel.setActive(true);
    // The routine is started on the facade, which survives scene loads, and holds the panel by
    // Ref, since the panel may not.
    startRoutine(HideAfter(eng::Ref<eng::Object>(&panel), kLoadingSeconds));
}

// The parameters are taken by value because a coroutine outlives the call that starts it;
// references could dangle after the wait.
eng::Routine AdEmpty::GiveUpOnAnswer(eng::Ref<AdEmpty> facade, std::uint64_t request,
                                     double seconds) {
    co_await eng::waitRealSeconds(seconds);  // real time: the game is paused meanwhile
    AdEmpty* f = facade.get();
    // Say request 5 is answered and request 6 opened before this wait ends: awaitedRequest_ is
    // then 6, so the routine of 5 leaves it alone. After an answer with no new request it is 0.
    if (!f || f->awaitedRequest_ != request) co_return;  // answered (or another request is open)
    f->engine().log().error("the host has not answered the reward video in " +
                            std::to_string(static_cast<int>(seconds)) + " s; it counts as failed");
    // Takes the normal answer path, so time resumes and the end callbacks run as for any failed
    // video.
    f->ReceiveRewardFromAndroid(kNoAnswerAnswer);
}

eng::Routine AdEmpty::HideAfter(eng::Ref<eng::Object> panel, double seconds) {
    co_await eng::waitRealSeconds(seconds);  // runs on while the game is paused
    if (eng::Object* p = panel.get()) p->setActive(false);
}

// ---- lookups ---------------------------------------------------------------------------

eng::Object& AdEmpty::findUnder(const char* path) {
    // Callers get a reference and need no null check; a missing child throws with both paths in
    // the message.
    eng::Object* o = object().findChild(path);
    if (!o)
        throw eng::MissingObjectError("AdEmpty: no \"" + std::string(path) + "\" under \"" +
                                      object().path() + "\"");
    return *o;
}

namespace {
template <void (AdEmpty::*Handler)()>
std::function<void()> handlerOf(AdEmpty& f) {
    // The handler is a template argument, so the lambda captures only the Ref, and a click after
    // the facade is gone does nothing.
    return [ref = eng::Ref<AdEmpty>(&f)] {
        if (AdEmpty* a = ref.get()) (a->*Handler)();
    };
}
}  // namespace

eng::Object& AdEmpty::LoopDialog() {
    AdEmpty& f = Registered();
    // Found and wired on first use, then cached. The buttons are wired only in this branch, so a
    // loopDialog set elsewhere would skip it.
    if (!f.loopDialog) {
        eng::Object& d = f.findUnder(kLoopDialogPath);
        // The temporary string lives until the call returns, so findUnder must not keep the
        // pointer.
        eng::Object& no = f.findUnder((std::string(kLoopDialogPath) + "/Button_No").c_str());
        eng::Object& yes = f.findUnder((std::string(kLoopDialogPath) + "/Button_Yes").c_str());
        WireDialogButton(no, handlerOf<&AdEmpty::Btn_NoLoop>(f));
        WireDialogButton(yes, handlerOf<&AdEmpty::Btn_YesLoop>(f));
        // Cached last, after every lookup: if a button is missing, the throw comes before any
        // wiring, and the next call starts afresh without wiring a button twice.
        f.loopDialog = &d;
    }
    return *f.loopDialog;
}

eng::Object& AdEmpty::RewardDialog() {
    AdEmpty& f = Registered();
    // Same order as in LoopDialog: look everything up, wire, then cache.
    if (!f.rewardDialog) {
        eng::Object& d = f.findUnder(kRewardDialogPath);
        eng::Object& no = f.findUnder((std::string(kRewardDialogPath) + "/Button_No").c_str());
        eng::Object& yes = f.findUnder((std::string(kRewardDialogPath) + "/Button_Yes").c_str());
        WireDialogButton(no, handlerOf<&AdEmpty::Btn_No>(f));
        WireDialogButton(yes, handlerOf<&AdEmpty::Btn_Yes>(f));
        f.rewardDialog = &d;
    }
    return *f.rewardDialog;
}

eng::Object& AdEmpty::DialogText() {
    // Going through RewardDialog means the buttons are already wired whenever a text is set. The
    // label itself is looked up on each call.
    eng::Object& dialog = RewardDialog();
    eng::Object* label = dialog.findChild("Text_Dialog");
    if (!label)
        throw eng::MissingObjectError("AdEmpty: no \"Text_Dialog\" under \"" + dialog.path() +
                                      "\"");
    return *label;
}

// ---- registration ----------------------------------------------------------------------

void registerAdEmpty(eng::Registry& registry) {
    // The names are plain strings, so renaming a C++ member does not rename its entry here. The
    // cast picks the ShowRewardPanel overload that takes only a text; the one with an action can
    // be called from C++ alone.
    registry.add<AdEmpty>("AdEmpty")
        .field("AdTag", &AdEmpty::AdTag)
        .field("deletePrefs", &AdEmpty::deletePrefs)
        .field("loopDialog", &AdEmpty::loopDialog, false)
        .field("rewardDialog", &AdEmpty::rewardDialog, false)
        .field("testPlatform", &AdEmpty::testPlatform)
        .field("delayShowTime", &AdEmpty::delayShowTime)
        .field("loopShowTime", &AdEmpty::loopShowTime)
        .field("Loading1", &AdEmpty::Loading1)
        .field("Loading2", &AdEmpty::Loading2)
        .method("ADShowKaiPing", &AdEmpty::ADShowKaiPing)
        .method("ADShowBanner", &AdEmpty::ADShowBanner)
        .method("ADShowNative", &AdEmpty::ADShowNative)
        .method("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime)
        .method("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber)
        .method("ADShowChaPing", &AdEmpty::ADShowChaPing)
        .method("ADShowQuit", &AdEmpty::ADShowQuit)
        .method("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting)
        .method("ADShowMobileType", &AdEmpty::ADShowMobileType)
        .method("YinSiZhengCe", &AdEmpty::YinSiZhengCe)
        .method("CloseAD", &AdEmpty::CloseAD)
        .method("OpenAD", &AdEmpty::OpenAD)
        .method("SignoutOnlyAccount", &AdEmpty::SignoutOnlyAccount)
        .method("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner)
        .method("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner)
        .method("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd)
        .method("ADShowReward", &AdEmpty::ADShowReward)
        .method("ShowRewardPanel",
                static_cast<void (AdEmpty::*)(const std::string&)>(&AdEmpty::ShowRewardPanel))
        .method("Btn_Yes", &AdEmpty::Btn_Yes)
        .method("Btn_No", &AdEmpty::Btn_No)
        .method("Btn_YesLoop", &AdEmpty::Btn_YesLoop)
        .method("Btn_NoLoop", &AdEmpty::Btn_NoLoop)
        // Only these three may be reached by host messages.
        .receiver("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid)
        .receiver("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue)
        .receiver("ShowLoopDialog", &AdEmpty::ShowLoopDialog);
}
