#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    (void)registry;
    // Each module adds its own registration call here.
}

}  // namespace eng
