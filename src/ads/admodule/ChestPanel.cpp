/*
 * Fills a bar through two values: taps and the end of a video move only the target,
 * fillAmountTarget, while the fixed step eases the shown fill_ towards it. The thresholds for the
 * video and the opening are tested against fill_, so both wait until the bar has really got there.
 * rewardVideoPlayed and chestIsOpen latch those two events until onEnable resets them for the next
 * showing. Opening starts a routine that shows the tip after a delay, then runs videoRewardAction.
 */
#include "ads/admodule/ChestPanel.h"

#include <algorithm>

#include "ads/AdEmpty.h"
#include "ads/admodule/AdModuleManager.h"
#include "ads/admodule/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/host/HostBridge.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace Vospar::AdModule {

namespace {

// Searches depth first and returns the first match in child order; root's own name is not tested.
eng::Object* findByName(eng::Object& root, std::string_view name) {
    for (eng::Object* c : root.children()) {
        if (c->name() == name) return c;
        if (eng::Object* deeper = findByName(*c, name)) return deeper;
    }
    return nullptr;
}

// Each bound belongs to the faster step: a fill of exactly 0.25 plays at 1.5, and from 0.75 on at
// 2.5.
float animationSpeedFor(float fill) {
    if (fill < 0.25f) return 1.0f;
    if (fill < 0.5f) return 1.5f;
    if (fill < 0.75f) return 2.0f;
    return 2.5f;
}

}  // namespace

void ChestPanel::onEnable() {
    // The listeners hold a Ref and look the panel up at each click, so a click that outlives the
    // panel does nothing.
    eng::Ref<ChestPanel> self(this);
    if (eng::UiButton* b = openChestButton.get()) {
        // onEnable runs at each showing; without the clearing, listeners would pile up and one tap
        // would count as several hits.
        b->removeAllClickListeners();
        b->addClickListener([self] {
            if (ChestPanel* p = self.get()) p->OpenChest();
        });
    }
    if (eng::UiButton* b = okButton.get()) {
        b->removeAllClickListeners();
        b->addClickListener([self] {
            if (ChestPanel* p = self.get()) p->ClosePanel();
        });
    }
    fill_ = 0.0f;
    if (eng::UiImage* bar = progressBar.get()) bar->setFillAmount(0.0f);
    chestIsOpen = false;
    rewardVideoPlayed = false;
    fillAmountTarget = 0.0f;
    hitTimer = 0.0f;
    // adTag decides for the whole showing whether a video may be asked for; in the editor it comes
    // from the manager's debug switch, not from the facade.
    if (eng::runningInEditor(engine())) {
        adTag = AdModuleManager::Instance(engine()).debugAdTag;
    } else if (AdEmpty* ads = AdEmpty::Instance.get()) {
        adTag = ads->AdTag;
    } else {
        // Without the facade there is nobody to ask for a video; tapping still opens the chest.
        adTag = false;
        engine().log().error("ChestPanel: no ad facade; this showing asks for no video");
    }
}

void ChestPanel::OpenChest() {
    hitTimer = 0.0f;
    // From empty, four hits without a pause put the target at 0.1; the cap at 1 makes further hits
    // harmless.
    fillAmountTarget = std::min(fillAmountTarget + kHitStep, 1.0f);
}

void ChestPanel::SetFillAmountTarget() {
    fillAmountTarget = 1.0f;
}

void ChestPanel::onFixedStep() {
    const float dt = engine().time().fixedDeltaTime();
    // Closes a share of the gap per step: at a step of 0.02 s a fifth, so from 0 towards 0.025 the
    // fill goes to 0.005. The cap at 1 keeps steps longer than 0.1 s from overshooting the target.
    fill_ += (fillAmountTarget - fill_) * std::min(dt * 10.0f, 1.0f);
    fill_ = std::clamp(fill_, 0.0f, 1.0f);
    if (eng::UiImage* bar = progressBar.get()) bar->setFillAmount(fill_);

    if (ClipPlayer* anim = chestAnim.get()) anim->speed = animationSpeedFor(fill_);

    // OpenChest sets the timer back to 0, so the target sinks only after 0.3 s without a hit, and
    // no longer once the chest is open.
    hitTimer += dt;
    if (hitTimer > kSinkAfter && !chestIsOpen)
        fillAmountTarget = std::max(fillAmountTarget - kSinkPerSecond * dt, 0.0f);

    if (fill_ >= kVideoAt && !rewardVideoPlayed && adTag) requestVideo();

    // The easing closes only part of the gap in a short step and so creeps towards 1; 0.99 counts
    // as full. The flag is set before the reward runs, so one showing pays once.
    if (fill_ >= kOpenAt && !chestIsOpen) {
        chestIsOpen = true;
        // The tip is scheduled first so that a failing reward still leaves the panel closable.
        startRoutine(ShowTipPanel(eng::Ref<ChestPanel>(this)));
        if (videoRewardAction) videoRewardAction();
    }
}

void ChestPanel::requestVideo() {
    AdEmpty* ads = AdEmpty::Instance.get();
    if (!ads) {
        engine().log().error("ChestPanel: no ad facade; no video asked");
        // Clearing adTag ends the requests for this showing, so the error is logged once and not
        // at every step.
        adTag = false;
        return;
    }
    // The entry of an earlier request is taken out first, so one video end does not call this
    // panel twice.
    ads->RewardVideoEndCallback.Remove(videoEndEntry_);
    videoEndEntry_ = ads->RewardVideoEndCallback.Add([self = eng::Ref<ChestPanel>(this)] {
        if (ChestPanel* p = self.get()) p->SetFillAmountTarget();
    });
    AdModuleManager& manager = AdModuleManager::Instance(engine());
    const eng::RunningPlatform platform = eng::runningPlatform(engine());
    // Android asks only with EnableAD set; the Windows editor asks regardless of it.
    if ((platform == eng::RunningPlatform::Android && manager.EnableAD) ||
        platform == eng::RunningPlatform::EditorWindows) {
        // Set first: the facade may answer within this call.
        rewardVideoPlayed = true;
        ads->ADShowReward("宝箱激励");
        return;
    }
    engine().log().debug(std::string("未启用广告 EnableAD:") +
                         (manager.EnableAD ? "True" : "False"));
}

eng::Routine ChestPanel::ShowTipPanel(eng::Ref<ChestPanel> self) {
    // self is a by-value parameter and so lives in the coroutine's own frame; the panel is looked
    // up only after the wait, as it may be gone by then.
    co_await eng::waitSeconds(kTipDelay);
    ChestPanel* p = self.get();
    if (!p) co_return;
    eng::Object* tip = p->TipRewardPanel.get();
    if (!tip) co_return;
    tip->setActive(true);
    // With no reward text the label keeps the text it already has.
    if (p->rewardString.empty()) co_return;
    if (eng::Object* text = findByName(*tip, "RewardText"))
        if (auto* label = text->get<eng::UiLabel>()) label->setText(p->rewardString);
}

void ChestPanel::ClosePanel() {
    // onEnable does not touch the tip, so it is hidden here; otherwise it would still be up at the
    // next showing.
    if (eng::Object* tip = TipRewardPanel.get()) tip->setActive(false);
    object().setActive(false);
}

void registerChestPanel(eng::Registry& registry) {
    registry.add<ChestPanel>("ChestPanel")
        .field("chestAnim", &ChestPanel::chestAnim)
        .field("openChestButton", &ChestPanel::openChestButton)
        .field("okButton", &ChestPanel::okButton)
        .field("progressBar", &ChestPanel::progressBar)
        .field("TipRewardPanel", &ChestPanel::TipRewardPanel)
        .field("fillAmountTarget", &ChestPanel::fillAmountTarget, false)
        .field("hitTimer", &ChestPanel::hitTimer, false)
        .field("chestIsOpen", &ChestPanel::chestIsOpen, false)
        .field("rewardVideoPlayed", &ChestPanel::rewardVideoPlayed, false)
        .field("adTag", &ChestPanel::adTag, false)
        .field("rewardString", &ChestPanel::rewardString)
        .method("OpenChest", &ChestPanel::OpenChest)
        .method("ClosePanel", &ChestPanel::ClosePanel)
        .method("SetFillAmountTarget", &ChestPanel::SetFillAmountTarget);
}

}  // namespace Vospar::AdModule
