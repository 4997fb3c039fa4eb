/*
 * Finds font files and opens them as SDL_ttf faces, keeping every result for the life of the
 * object. A style passes through font(), which picks the default or a named choice, then looks up
 * an open face by file, index and pixel size. Failures are kept like successes, so a bad font
 * costs one attempt and one log line.
 */
#include "platform/render/SdlFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"

namespace eng {

// BRIMFUL_FONT is "file" or "file:index"; otherwise ask fontconfig for a CJK face.
FontChoice findDefaultFont(Log& log) {
    // With "a.ttc:2" the file is a.ttc and the index 2. A value such as "a.ttc:" or "dir:b.ttf"
    // has no digits after its last colon and is kept whole as the file name.
    if (const char* env = std::getenv("BRIMFUL_FONT"); env && *env) {
        std::string s = env;
        FontChoice c{s, 0};
        auto colon = s.rfind(':');
        if (colon != std::string::npos && colon + 1 < s.size() &&
            s.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            c.file = s.substr(0, colon);
            c.index = std::atoi(s.c_str() + colon + 1);
        }
        return c;
    }
    FontChoice c;
    if (!FcInit()) {
        log.error("fontconfig: cannot initialise; text will not be drawn");
        return c;
    }
    FcPattern* pat =
        FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei:lang=zh-cn"));
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied into c.file before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            c.file = reinterpret_cast<const char*>(file);
        int idx = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) == FcResultMatch) c.index = idx;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    if (c.file.empty()) log.error("fontconfig: no font found for Chinese text");
    return c;
}

SdlFonts::SdlFonts(Engine& engine) : engine_(engine) {}

SdlFonts::~SdlFonts() {
    // A null entry records a face that could not be opened.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

const FontChoice& SdlFonts::defaultFont() {
    if (!looked_) {
        default_ = findDefaultFont(engine_.log());
        // Set even when nothing was found, so the search is not repeated for every text.
        looked_ = true;
    }
    return default_;
}

const FontChoice& SdlFonts::namedFont(const std::string& path) {
    if (auto it = named_.find(path); it != named_.end()) return it->second;
    FontChoice choice;
    auto inside = Resources::resolveUnder(engine_.assetsDir(), path);
    std::error_code ec;
    if (!inside) {
        engine_.log().error("font \"" + path +
                            "\": path leaves the assets folder; the default font is used");
    } else if (!std::filesystem::is_regular_file(*inside, ec)) {
        engine_.log().error("font \"" + path + "\": no such file " + inside->string() +
                            "; the default font is used");
    } else {
        choice.file = inside->string();
    }
    // The fallback is stored under the requested path too, so the next request returns at the
    // first line without another log entry.
    if (choice.file.empty()) choice = defaultFont();
    return named_.emplace(path, choice).first->second;
}

TTF_Font* SdlFonts::font(const TextStyle& style) {
    // Rounds to whole pixels, as 15.6 becomes 16, and never goes below 1.
    int px = std::max(1, int(std::lround(style.sizePx)));
    FontChoice choice = style.fontFile.empty() ? defaultFont() : namedFont(style.fontFile);
    if (choice.file.empty()) return nullptr;
    // Built from the resolved file, so two styles that lead to the same face and size share one
    // open font.
    std::string key = choice.file + "#" + std::to_string(choice.index) + "@" + std::to_string(px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(choice.file.c_str(), px, choice.index);
    if (!f)
        engine_.log().error("font \"" + choice.file + "\" face " + std::to_string(choice.index) +
                            ": " + TTF_GetError() + "; text not drawn");
    fonts_[key] = f;
    return f;
}

}  // namespace eng
