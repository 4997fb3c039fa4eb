#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "platform/render/Image.h"

namespace eng {

bool savePng(const Image& image, const std::filesystem::path& file, std::string* error) {
    if (image.empty()) {
        if (error) *error = "no picture to save";
        return false;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + std::size_t(image.height - 1 - y) * s->pitch;
        for (int x = 0; x < image.width; ++x) {
            Color32 c = image.at(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok && error) *error = file.string() + ": " + IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
