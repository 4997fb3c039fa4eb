#include "platform/host/HostObjects.h"
#include "util/Methods.h"

bool Methods::CheckPackageInstallation(std::string_view packageId, eng::Engine& engine) {
    // No guard and no log line, unlike the ad calls: a failure (no host side off the device,
    // a host exception) reaches the caller.
    eng::HostRef activity = eng::hostActivityObject(engine);
    eng::HostRef manager = activity.callObject("getPackageManager");
    eng::HostRef packages = manager.callObject("getInstalledPackages", {0});
    // The size is asked anew before every step, as the list may change under the walk.
    for (std::int32_t i = 0; i < packages.callInt("size");) {
        eng::HostRef entry = packages.callObject("get", {i});
        std::string name = entry.fieldText("packageName");
        ++i;
        if (name == packageId) return true;
    }
    return false;
}
