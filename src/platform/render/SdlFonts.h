#pragma once
// Font faces for the SDL painter: the default face is looked up once (BRIMFUL_FONT, else a
// Chinese face from fontconfig), and each face is opened once per pixel size.
#include <SDL_ttf.h>

#include <map>
#include <string>

#include "platform/render/Painter.h"

namespace eng {

class Engine;
class Log;

struct FontChoice {
    std::string file;
    int index = 0;
};

/// BRIMFUL_FONT is "file" or "file:index"; otherwise ask fontconfig for a CJK face.
FontChoice findDefaultFont(Log& log);

class SdlFonts {
  public:
    explicit SdlFonts(Engine& engine);
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    const FontChoice& defaultFont();
    /// A label's font: a file under the assets like every other path field; one that leaves
    /// them, or is no file, is reported once and the default face is used instead.
    const FontChoice& namedFont(const std::string& path);
    /// The style's face at its size; nullptr (reported once) when it cannot be opened.
    TTF_Font* font(const TextStyle& style);

  private:
    Engine& engine_;
    std::map<std::string, TTF_Font*> fonts_;
    std::map<std::string, FontChoice> named_;
    FontChoice default_;
    bool looked_ = false;
};

}  // namespace eng
