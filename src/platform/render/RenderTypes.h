#pragma once

namespace eng {

class Registry;

/// Registers the camera, the world renderers and the audio source for scene files.
void registerRenderAudioTypes(Registry& registry);

}  // namespace eng
