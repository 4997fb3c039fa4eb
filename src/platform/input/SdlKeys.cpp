/*
 * Maps SDL key codes to engine keys through a single switch, where several codes may share one
 * key, as both Return keys do; a code without a case gives nullopt, so callers must test the
 * result.
 */
#include "platform/input/SdlKeys.h"

#include <SDL.h>

namespace eng {

std::optional<Key> keyFromSdl(std::int32_t sdlKeycode) {
    switch (static_cast<SDL_Keycode>(sdlKeycode)) {
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the phone's back button
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_F11:
            return Key::F11;
        case SDLK_F12:
            return Key::F12;
        default:
            return std::nullopt;
    }
}

}  // namespace eng
