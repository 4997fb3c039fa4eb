#pragma once

namespace eng {
class Registry;
}

/// Registers the oscillating motions with their settings.
void registerBehaviourTypes(eng::Registry& registry);
