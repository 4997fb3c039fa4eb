/*
 * Turns a click into calls: first the sound, then the scene file's bindings, then the code
 * listeners. Bindings find their component and method by name at the moment of the click, so a
 * wrong name or a vanished target shows up only as a logged error.
 */
#include "platform/ui/UiButton.h"
#include "platform/audio/AudioService.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace eng {

void UiButton::runBinding(const UiClickBinding& b) {
    Object* target = b.target.get();
    std::string where = "button " + object().path() + ": ";
    if (!target) {
        engine().log().error(where + "the click target of " + b.component + "." + b.method +
                             " no longer exists");
        return;
    }
    for (auto& c : target->components()) {
        // The first live component of the named type takes the call and the search ends there,
        // even if the method turns out to be missing; a second component of that type is not
        // tried.
        if (c->destroyed() || !c->type() || c->type()->name != b.component) continue;
        if (!Registry::call(*c, b.method, b.argument))
            engine().log().error(where + b.component + " has no method " + b.method);
        return;
    }
    engine().log().error(where + target->path() + " has no " + b.component);
}

void UiButton::invokeClick() {
    std::string sound = clickSound;
    if (sound.empty()) {
        const auto& raw = engine().project().raw;
        if (raw.contains("ui") && raw["ui"].is_object() && raw["ui"].contains("clickSound") &&
            raw["ui"]["clickSound"].is_string())
            sound = raw["ui"]["clickSound"].get<std::string>();
    }
    if (!sound.empty()) AudioService::ensure(engine()).play(sound, false, 1.0f);
    // Copies: a listener may add or remove listeners, or replace the bindings.
    auto bindings = this->bindings;
    auto listeners = listeners_;
    // Each action has its own guarded call, labelled for this button.
    for (const auto& b : bindings)
        engine().guarded(*this, "click binding", [&] { runBinding(b); });
    for (const auto& fn : listeners)
        engine().guarded(*this, "click listener", [&] { fn(); });
}

}  // namespace eng
