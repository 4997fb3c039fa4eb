#pragma once

namespace eng {
class Registry;
}

/// Registers the component types of the ads subsystem (the ad facade).
void registerAdsTypes(eng::Registry& registry);
