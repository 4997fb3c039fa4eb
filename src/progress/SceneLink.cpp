/*
 * Hands the scene name set on the component to the engine's scene loader when the bound method is
 * called.
 */
#include "progress/SceneLink.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"

void SceneLink::Open() {
    engine().scenes().load(sceneName);
}

void registerSceneLink(eng::Registry& registry) {
    registry.add<SceneLink>("SceneLink")
        .field("sceneName", &SceneLink::sceneName)
        .method("Open", &SceneLink::Open);
}
