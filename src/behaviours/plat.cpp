#include "behaviours/plat.h"

#include "ads/AdEmpty.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void plat::onStart() {
    ownObject = &object();
    if (!ownObject) {
        engine().log().debug("获取不到游戏对象");
        return;
    }
    // The store is the facade's static: with no facade the host never reported one, and the
    // build counts as VIVO, as it does for a facade that heard nothing.
    if (AdEmpty::CurrentPlatform() == AdEmpty::platformName::OPPO) return;
    ownObject->setActive(false);
    engine().log().debug("成功设置");
}

void registerPlat(eng::Registry& registry) {
    registry.add<plat>("plat");
}
