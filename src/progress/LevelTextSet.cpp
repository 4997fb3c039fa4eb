#include "progress/LevelTextSet.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiLabel.h"

void LevelTextSet::onStart() {
    const std::string& name = engine().scenes().activeName();
    // Shipped levels are numbers; a player's own level is titled by its name alone.
    const bool number = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (auto* label = object().get<eng::UiLabel>())
        label->setText(number ? "关卡 " + name : name);
    else
        engine().log().error("LevelTextSet: no label on \"" + object().path() + "\"");
}

void registerLevelTextSet(eng::Registry& registry) {
    registry.add<LevelTextSet>("LevelTextSet");
}
