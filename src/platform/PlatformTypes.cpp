#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2DTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerPhysics2DTypes(registry);
    registerRenderAudioTypes(registry);
    registerUiTypes(registry);
}

}  // namespace eng
