#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerUiTypes(registry);
    registerRenderAudioTypes(registry);
}

}  // namespace eng
