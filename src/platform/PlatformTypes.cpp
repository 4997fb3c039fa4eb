#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2DTypes.h"
#include "platform/ui/UiTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerPhysics2DTypes(registry);
    registerUiTypes(registry);
}

}  // namespace eng
