/*
 * Passes its own object's enabling and disabling on to the shade object, and does nothing while
 * none is set.
 */
#include "progress/PanelShade.h"

#include "platform/core/Registry.h"

void PanelShade::onEnable() {
    if (eng::Object* s = shade.get()) s->setActive(true);
}

void PanelShade::onDisable() {
    if (eng::Object* s = shade.get()) s->setActive(false);
}

void registerPanelShade(eng::Registry& registry) {
    registry.add<PanelShade>("PanelShade").field("shade", &PanelShade::shade);
}
