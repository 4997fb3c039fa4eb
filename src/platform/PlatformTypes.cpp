#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/render/RenderTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerRenderAudioTypes(registry);
}

}  // namespace eng
