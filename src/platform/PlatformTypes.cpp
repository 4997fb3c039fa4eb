#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/render/RenderTypes.h"
#include "platform/world3d/World3DTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerRenderAudioTypes(registry);
    registerWorld3DTypes(registry);
}

}  // namespace eng
