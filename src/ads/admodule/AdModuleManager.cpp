/*
 * Controls when the chest panel appears and which of two panels is used. A show passes the
 * once-only and cool-down rules, then picks a panel by orientation, activates it, and records the
 * show for the next check. Delayed shows and hides run as routines that hold a reference to the
 * manager and do nothing if it has gone. Rewards are stored on the panel itself, which keeps them
 * until a later call replaces them.
 */
#include "ads/admodule/AdModuleManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "ads/ADButton.h"
#include "ads/admodule/ChestPanel.h"
#include "ads/admodule/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/host/HostBridge.h"
#include "platform/prefs/Preferences.h"
#include "util/PrefKeys.h"

// Gives the registry the names of the orientation values for the debugScreenOrientation field. It
// has to stand before registerAdModule, where that field is registered, and outside
// Vospar::AdModule, because a specialization must be declared in a namespace enclosing the
// template.
template <>
struct eng::EnumNames<eng::Orientation> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"Portrait", 0},
                {"PortraitUpsideDown", 1},
                {"LandscapeLeft", 2},
                {"LandscapeRight", 3}};
    }
};

namespace Vospar::AdModule {

thread_local eng::Ref<AdModuleManager> AdModuleManager::instance;

namespace {

const char* trueFalse(bool v) {
    return v ? "True" : "False";
}

// A decimal number of seconds as the host or a scene button writes it; surrounding blanks are
// allowed, anything else after the number is not.
bool parseSeconds(const std::string& text, float& out) {
    // The predicates take unsigned char because isspace is undefined for negative char values.
    auto first =
        std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                    return std::isspace(c);
                }).base();
    // In a blank or empty text the forward search stops at the end and the backward one at the
    // beginning, so this test also keeps &*first from reading past the text.
    if (first >= last) return false;
    const char* b = &*first;
    const char* e = b + (last - first);
    if (*b == '+') ++b;  // from_chars takes no plus sign
    float v = 0.0f;
    auto [end, ec] = std::from_chars(b, e, v);
    // The whole trimmed text must be used up: " 2.5 " gives 2.5, while "2.5s" stops at the "s" and
    // fails. "inf" and "nan" parse but are refused as not finite. On failure out keeps its old
    // value.
    if (ec != std::errc() || end != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

AdModuleManager& AdModuleManager::Instance(eng::Engine& engine) {
    // The new component's onCreate sets instance, which the return below relies on.
    if (!instance) engine.createObject("AdModuleManager").add<AdModuleManager>();
    return *instance;
}

eng::Orientation AdModuleManager::ScreenOrientation() const {
    return eng::runningInEditor(engine()) ? debugScreenOrientation : engine().screen().orientation;
}

void AdModuleManager::onCreate() {
    if (instance && instance.get() != this) {
        engine().destroy(*this);  // only the component: its object belongs to the scene
        return;
    }
    instance = this;
}

void AdModuleManager::onStart() {
    auto& log = engine().log();
    if (eng::runningOnAndroid(engine())) {
        // Asked only on Android; elsewhere, or when the read fails, EnableAD keeps the value it
        // already had.
        eng::HostValue<bool> enable = eng::readHostBool(engine(), "EnableAD");
        if (enable) {
            EnableAD = *enable.value;
            log.debug(std::string("获取 EnableAD:") + trueFalse(EnableAD));
        } else {
            log.exception("AdModuleManager: reading the host's EnableAD failed: " + enable.error);
        }
    }
    // The name stands for the overload without arguments, so the rules are checked when the delay
    // ends, not now.
    if (showChestOnGameStart) invoke("ShowChestPanel", kGameStartDelay);
}

void AdModuleManager::onFixedStep() {
    // The last step may take the timer slightly below zero: 0.01 left with a step of 0.02 ends at
    // -0.01. rulesAllow treats that as expired, and the countdown stops there.
    if (chestCDTimer > 0.0f) chestCDTimer -= engine().time().fixedDeltaTime();
}

// Each rule counts only while its switch is on. With showChestHaveCD set and 120 seconds left on
// the timer the answer is no; with both switches off it is yes.
bool AdModuleManager::rulesAllow() const {
    if (showChestOnlyOnce && engine().service<eng::Preferences>().getInt(
                                 PrefKeys::ChestShown, PrefKeys::ChestShownDefault) == 1)
        return false;
    if (showChestHaveCD && chestCDTimer > 0.0f) return false;
    return true;
}

// One panel is enough to pass, so callers must still test the panel selected for the orientation.
bool AdModuleManager::hasPanels(const char* operation) const {
    if (chestPanel_H || chestPanel_V) return true;
    engine().log().error(std::string("AdModuleManager: ") + operation +
                         " needs a manager placed in the scene with its chest panels; this one "
                         "has none");
    return false;
}

// Only Portrait selects chestPanel_V; the other three orientations select chestPanel_H. The result
// is empty when that panel was not assigned.
void AdModuleManager::SelectChestPanelByScreenOrientation() {
    currentChestPanel =
        ScreenOrientation() == eng::Orientation::Portrait ? chestPanel_V : chestPanel_H;
}

void AdModuleManager::show() {
    if (!hasPanels("ShowChestPanel")) return;
    SelectChestPanelByScreenOrientation();
    ChestPanel* panel = currentChestPanel.get();
    if (!panel) {
        engine().log().error("AdModuleManager: no chest panel for this screen orientation");
        return;
    }
    panel->object().setActive(true);
    // Recorded only after a panel was activated, so a show that fails for lack of a panel uses up
    // neither the single showing nor the cool-down.
    if (showChestOnlyOnce) engine().service<eng::Preferences>().setInt(PrefKeys::ChestShown, 1);
    if (showChestHaveCD) chestCDTimer = showChestCD;
}

void AdModuleManager::ShowChestPanel() {
    if (!rulesAllow()) return;
    show();
}

void AdModuleManager::ShowChestPanel(float delayTime) {
    if (!rulesAllow()) return;
    // Checked before the wait as well as in show(), so that a manager without panels reports it at
    // the request and starts no routine.
    if (!hasPanels("ShowChestPanel")) return;
    startRoutine(ShowAfter(eng::Ref<AdModuleManager>(this), delayTime));
}

// Static, with a reference instead of this, because the manager may be destroyed during the wait;
// the reference is tested after it.
eng::Routine AdModuleManager::ShowAfter(eng::Ref<AdModuleManager> self, float seconds) {
    co_await eng::waitSeconds(seconds);
    // The rules were applied at the request; the show itself checks them no more.
    if (AdModuleManager* m = self.get()) m->show();
}

void AdModuleManager::HideChestPanel(const std::string& para) {
    if (!hasPanels("HideChestPanel")) return;
    float seconds = 0.0f;
    if (!parseSeconds(para, seconds)) {
        engine().log().exception("AdModuleManager: HideChestPanel: \"" + para +
                                 "\" is not a number of seconds; hiding at once");
        // The text comes from outside the class, so a bad one must not leave the panel open: "abc"
        // or an empty text hides it immediately, while "1.5" goes through the routine below.
        if (ChestPanel* panel = currentChestPanel.get()) panel->object().setActive(false);
        return;
    }
    startRoutine(HideAfter(eng::Ref<AdModuleManager>(this), seconds));
}

eng::Routine AdModuleManager::HideAfter(eng::Ref<AdModuleManager> self, float seconds) {
    co_await eng::waitSeconds(seconds);
    // The panel is looked up after the wait, so the one hidden is whichever is current then, not
    // the one at the request.
    if (AdModuleManager* m = self.get())
        if (ChestPanel* panel = m->currentChestPanel.get()) panel->object().setActive(false);
}

void AdModuleManager::SetEnableAD(const std::string& value) {
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Letter case is ignored but blanks are not: "TRUE" enables, while "1", "true " and an empty
    // text disable.
    EnableAD = lower == "true";
}

void AdModuleManager::AddChestPanelReward(std::function<void()> action,
                                          const std::string& rewardText) {
    if (!hasPanels("AddChestPanelReward")) return;
    // The reward goes to the panel for the orientation at this moment, and that panel becomes the
    // current one. show() selects again when it runs.
    SelectChestPanelByScreenOrientation();
    ChestPanel* panel = currentChestPanel.get();
    if (!panel) {
        engine().log().error("AdModuleManager: no chest panel for this screen orientation");
        return;
    }
    panel->videoRewardAction = std::move(action);
    panel->rewardString = rewardText;
}

void AdModuleManager::AddChestPanelReward(std::vector<eng::Ref<ADButton>> ADButtons,
                                          const std::string& rewardText) {
    eng::Engine* e = &engine();
    // The list is searched when the reward is given, not now, so buttons hidden or destroyed in
    // the meantime are passed over. With A inactive, B active without a key and C active with one,
    // C is unlocked. If none qualifies, nothing happens. The action keeps a plain engine pointer,
    // so it must not outlive the engine.
    AddChestPanelReward(
        [e, buttons = std::move(ADButtons)] {
            for (const auto& ref : buttons) {
                ADButton* b = ref.get();
                if (!b || !b->object().activeSelf()) continue;
                if (!b->hasKey()) {
                    // Its unlock could be stored nowhere; it was logged when the button came.
                    continue;
                }
                e->service<eng::Preferences>().setInt(b->key, PrefKeys::RewardButtonUnlocked);
                // Hiding the button also takes it out of the next search, so running the action
                // again unlocks the next one in the list.
                b->object().setActive(false);
                return;
            }
        },
        rewardText);
}

// ShowChestPanel is overloaded, so the cast picks the version without arguments. The registered
// names are what the host, scene buttons and the invoke in onStart use, so a rename must be made
// there too.
void registerAdModule(eng::Registry& registry) {
    registerClipPlayer(registry);
    registerChestPanel(registry);
    registry.add<AdModuleManager>("AdModuleManager")
        .field("showChestOnGameStart", &AdModuleManager::showChestOnGameStart)
        .field("showChestOnlyOnce", &AdModuleManager::showChestOnlyOnce)
        .field("showChestHaveCD", &AdModuleManager::showChestHaveCD)
        .field("showChestCD", &AdModuleManager::showChestCD)
        .field("EnableAD", &AdModuleManager::EnableAD)
        .field("chestPanel_H", &AdModuleManager::chestPanel_H)
        .field("chestPanel_V", &AdModuleManager::chestPanel_V)
        .field("currentChestPanel", &AdModuleManager::currentChestPanel)
        .field("debugAdTag", &AdModuleManager::debugAdTag)
        .field("debugScreenOrientation", &AdModuleManager::debugScreenOrientation)
        .field("chestCDTimer", &AdModuleManager::chestCDTimer, false)
        .method("SelectChestPanelByScreenOrientation",
                &AdModuleManager::SelectChestPanelByScreenOrientation)
        // The entry points the host (or a scene button) may reach.
        .receiver("ShowChestPanel",
                  static_cast<void (AdModuleManager::*)()>(&AdModuleManager::ShowChestPanel))
        .receiver("HideChestPanel", &AdModuleManager::HideChestPanel)
        .receiver("SetEnableAD", &AdModuleManager::SetEnableAD);
}

}  // namespace Vospar::AdModule
