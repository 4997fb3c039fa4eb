/*
 * Copies a picture into an SDL surface, encodes it as PNG into a C stream and reports the first
 * failure met on the way. Once the stream is open, all outcomes run through one exit that closes
 * it, fills the optional error text and frees the surface.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
        // Image rows run bottom up and surface rows top down: with height 3, y = 0 lands in
        // surface row 2. The pitch is used because a surface row may be padded.
        auto* row = static_cast<Uint8*>(s->pixels) + std::size_t(image.height - 1 - y) * s->pitch;
        for (int x = 0; x < image.width; ++x) {
            Color32 c = image.at(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    // Written through our own stream: SDL's file writer reports no failed write, so a full
    // disk would leave a cut-off picture reported as saved.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        if (error) *error = file.string() + ": " + std::strerror(errno);
        SDL_FreeSurface(s);
        return false;
    }
    // SDL_FALSE leaves the stream open when the encoder closes rw, so the flush and close below
    // can still be checked.
    SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE);
    bool ok = rw && IMG_SavePNG_RW(s, rw, 1) == 0;
    std::string why = ok ? "" : IMG_GetError();
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        ok = false;
        why = std::strerror(errno);
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok && error) *error = file.string() + ": " + why;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
