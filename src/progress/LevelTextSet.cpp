#include "progress/LevelTextSet.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiLabel.h"

void LevelTextSet::onStart() {
    if (auto* label = object().get<eng::UiLabel>())
        label->setText("关卡 " + engine().scenes().activeName());
    else
        engine().log().error("LevelTextSet: no label on \"" + object().path() + "\"");
}

void registerLevelTextSet(eng::Registry& registry) {
    registry.add<LevelTextSet>("LevelTextSet");
}
