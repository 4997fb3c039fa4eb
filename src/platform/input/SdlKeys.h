#pragma once
// The window's keys as the engine's: the keys no game input uses are left out.
#include <cstdint>
#include <optional>

#include "platform/input/Input.h"

namespace eng {

/// The engine key of an SDL key code (SDL_Keycode); none for keys the game does not read.
std::optional<Key> keyFromSdl(std::int32_t sdlKeycode);

}  // namespace eng
