#include "platform/PlatformTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2DTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/world3d/World3DTypes.h"

namespace eng {

void registerPlatformTypes(Registry& registry) {
    // Each module adds its own registration call here.
    registerPhysics2DTypes(registry);
    registerRenderAudioTypes(registry);
    registerUiTypes(registry);
    registerWorld3DTypes(registry);
}

}  // namespace eng
