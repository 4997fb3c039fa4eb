#include "platform/ui/UiButton.h"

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
        if (c->destroyed() || !c->type() || c->type()->name != b.component) continue;
        if (!Registry::call(*c, b.method, b.argument))
            engine().log().error(where + b.component + " has no method " + b.method);
        return;
    }
    engine().log().error(where + target->path() + " has no " + b.component);
}

void UiButton::invokeClick() {
    // Copies: a listener may add or remove listeners, or replace the bindings.
    auto bindings = this->bindings;
    auto listeners = listeners_;
    for (const auto& b : bindings)
        engine().guarded(*this, "click binding", [&] { runBinding(b); });
    for (const auto& fn : listeners)
        engine().guarded(*this, "click listener", [&] { fn(); });
}

}  // namespace eng
