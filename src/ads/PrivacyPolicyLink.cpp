/*
 * Chooses between the host's privacy screen and the game's own list by the result of one host
 * call. The toast and the list module are both optional, so each is tested before use.
 */
#include "ads/PrivacyPolicyLink.h"

#include "ads/AdvertisingSystem.h"
#include "ads/ExtraInfoModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "progress/Toast.h"

void PrivacyPolicyLink::Open() {
    eng::Engine& e = engine();
    // True means the host took the call, not that its screen is already visible.
    const bool opened = AdvertisingSystem::YinSiZhengCe(e);
    Toast* toast = Toast::instance.get();
    if (opened) {
        if (toast) toast->showtoast("正在打开隐私政策");
        return;
    }
    e.log().error("privacy policy: the host cannot open it; showing the game's own privacy list");
    if (toast) toast->showtoast("无法打开隐私政策，请查看隐私信息");
    if (ExtraInfoModule* module = ExtraInfoModule::Instance())
        module->ShowExtraInfoPanel();
    else
        e.log().error("privacy policy: no privacy module in this run either");
}

void registerPrivacyPolicyLink(eng::Registry& registry) {
    registry.add<PrivacyPolicyLink>("PrivacyPolicyLink").method("Open", &PrivacyPolicyLink::Open);
}
