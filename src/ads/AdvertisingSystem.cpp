/*
 * Turns each ad request into one call on the host, with CallActivity as the common path. The
 * wrappers differ only in the method name, the log line and, for ADShowReward, the argument. No
 * state is kept between calls, and the host's outcome comes back as a plain bool. The table for
 * development hosts is built here too, so that its names stay next to the calls they answer.
 */
#include "ads/AdvertisingSystem.h"

#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"

bool AdvertisingSystem::CallActivity(eng::Engine& engine, std::optional<std::string_view> logLine,
                                     std::string_view method,
                                     const std::optional<std::string>& arg) {
    if (logLine) engine.log().debug(*logLine);
    // The bridge never throws; a failure is only traced.
    eng::HostOutcome out =
        arg ? eng::callHost(engine, method, *arg) : eng::callHost(engine, method);
    // The outcome's other details go no further; callers learn only whether the call was taken.
    return out.ok;
}

bool AdvertisingSystem::ADShowKaiPing(eng::Engine& engine) {
    return CallActivity(engine, "ADShowKaiPing", "ADShowKaiPing");
}

bool AdvertisingSystem::ADShowBanner(eng::Engine& engine) {
    return CallActivity(engine, "ADShowBanner", "ADShowBanner");
}

// The award is both logged and sent: "5" logs "ADShowReward:5" and passes "5" as the argument.
bool AdvertisingSystem::ADShowReward(eng::Engine& engine, const std::string& award) {
    return CallActivity(engine, "ADShowReward:" + award, "ADShowReward", award);
}

bool AdvertisingSystem::ADShowNative(eng::Engine& engine) {
    return CallActivity(engine, "ADShowNative", "ADShowNative");
}

bool AdvertisingSystem::ADShowNative_IntervalTime(eng::Engine& engine) {
    return CallActivity(engine, "ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}

bool AdvertisingSystem::ADShowNative_IntervalNumber(eng::Engine& engine) {
    return CallActivity(engine, "ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}

bool AdvertisingSystem::ADShowChaPing(eng::Engine& engine) {
    return CallActivity(engine, "ADShowChaPing", "ADShowChaPing");
}

bool AdvertisingSystem::ADShowQuit(eng::Engine& engine) {
    return CallActivity(engine, std::nullopt, "ADShowQuit");
}

bool AdvertisingSystem::ADShowMoreExciting(eng::Engine& engine) {
    // The host's method is "MoreExciting".
    return CallActivity(engine, "ADShowMoreExciting", "MoreExciting");
}

bool AdvertisingSystem::ADShowMobileType(eng::Engine& engine) {
    return CallActivity(engine, "ADShowMobileType", "ADShowMobileType");
}

bool AdvertisingSystem::YinSiZhengCe(eng::Engine& engine) {
    return CallActivity(engine, "YinSiZhengCe", "YinSiZhengCe");
}

bool AdvertisingSystem::CloseAD(eng::Engine& engine) {
    return CallActivity(engine, std::nullopt, "CloseAD");
}

bool AdvertisingSystem::OpenAD(eng::Engine& engine) {
    return CallActivity(engine, std::nullopt, "OpenAD");
}

eng::DevHostTable AdvertisingSystem::devHostTable(const std::string& store) {
    eng::DevHostTable t;
    // The object and method named here must match the facade's registered names, or the reply
    // reaches nobody.
    t.replies.push_back({"ADShowReward", "AdEmpty", "ReceiveRewardFromAndroid"});
    if (!store.empty()) t.texts["platformName"] = store;
    // The same flag name that AdModuleManager::onStart reads from the host.
    t.flags["EnableAD"] = true;
    return t;
}
