// Prints a line per SVG under a folder and size: the file, the size and a hash of its pixels as
// SDL_image rasterises it at 1, 2 and 3 times the file's own size (the sizes the painter asks
// for). The picture test runs it twice with the allocator filling fresh memory differently: a
// picture the rasteriser draws partly from memory it never set shows up as two hashes.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

// 0 when the file cannot be rasterised at that size.
std::uint64_t hashOf(const std::filesystem::path& file, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return 0;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < 4 * rgba->w; ++x)
            hash = (hash ^ row[x]) * 1099511628211ull;
    }
    SDL_FreeSurface(rgba);
    return hash == 0 ? 1 : hash;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::set<std::filesystem::path> files;  // sorted, so that two runs print alike
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(argv[1], ec);
         !ec && it != std::filesystem::end(it); it.increment(ec))
        if (it->path().extension() == ".svg") files.insert(it->path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "no pictures under %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const auto& file : files) {
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        SDL_Surface* own = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!own) {
            std::printf("%s unreadable\n", file.string().c_str());
            ++failures;
            continue;
        }
        const int w = own->w, h = own->h;
        SDL_FreeSurface(own);
        for (int scale = 1; scale <= 3; ++scale) {
            // Twice in this process too: without a sanitizer's allocator the garbage differs
            // from one call to the next.
            const std::uint64_t a = hashOf(file, w * scale, h * scale);
            const std::uint64_t b = hashOf(file, w * scale, h * scale);
            std::printf("%s %dx%d %016llx%s\n", file.string().c_str(), w * scale, h * scale,
                        static_cast<unsigned long long>(a),
                        a == b ? "" : " differs when drawn again");
            failures += (a == 0 || a != b) ? 1 : 0;
        }
    }
    return failures == 0 ? 0 : 1;
}
