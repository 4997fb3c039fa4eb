// The Painter on an SDL renderer (window or software surface), the texture and text caches,
// and both render backends. Everything SDL of the render module lives in this file.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/WindowInput.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/StrokeMesh.h"
#include "platform/resources/Resources.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDiscTextureSize = 64;
constexpr std::size_t kTextCacheLimit = 512;

Uint8 toByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

class SdlTexture final : public Texture {
  public:
    SdlTexture(std::string path, SDL_Texture* t, int w, int h)
        : Texture(std::move(path), w, h), tex_(t) {}
    ~SdlTexture() override {
        if (tex_) SDL_DestroyTexture(tex_);
    }
    SDL_Texture* sdl() const { return tex_; }
    // The renderer is going away and takes its textures with it.
    void release() {
        tex_ = nullptr;
        width_ = height_ = 0;
    }

  private:
    SDL_Texture* tex_;
};

struct FontChoice {
    std::string file;
    int index = 0;
};

// BRIMFUL_FONT is "file" or "file:index"; otherwise ask fontconfig for a CJK face.
FontChoice findDefaultFont(Log& log) {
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
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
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

class SdlPainter final : public Painter {
  public:
    SdlPainter(Engine& engine, SDL_Renderer* r) : engine_(engine), r_(r) {
        if (!TTF_WasInit() && TTF_Init() != 0)
            engine_.log().error(std::string("SDL_ttf: ") + TTF_GetError());
        IMG_Init(IMG_INIT_PNG);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(r_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE);
    }
    ~SdlPainter() override {
        for (auto& [k, t] : textures_)
            static_cast<SdlTexture&>(*t).release();
        for (auto& [k, e] : text_)
            SDL_DestroyTexture(e.tex);
        if (disc_) SDL_DestroyTexture(disc_);
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
    }

    glm::ivec2 targetSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r_, &w, &h);
        return {w, h};
    }

    void beginFrame() { height_ = float(targetSize().y); }

    void clear(Color c) override {
        flushBatch();
        SDL_SetRenderDrawColor(r_, toByte(c.r), toByte(c.g), toByte(c.b), 255);
        SDL_RenderClear(r_);
    }

    void fillRect(const RectF& r, Color c) override {
        flushBatch();
        setColor(c);
        SDL_FRect fr = toSdl(r);
        SDL_RenderFillRectF(r_, &fr);
    }

    void strokeRect(const RectF& r, Color c, float t) override {
        t = std::min({t, r.w * 0.5f, r.h * 0.5f});
        fillRect({r.x, r.y, r.w, t}, c);
        fillRect({r.x, r.top() - t, r.w, t}, c);
        fillRect({r.x, r.y + t, t, r.h - 2 * t}, c);
        fillRect({r.right() - t, r.y + t, t, r.h - 2 * t}, c);
    }

    void fillRoundedRect(const RectF& r, float radius, Color c) override {
        radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
        if (radius < 0.5f) return fillRect(r, c);
        // A convex outline around the four corner arcs, filled as a fan from the centre.
        std::vector<glm::vec2>& outline = outline_;
        outline.clear();
        const int seg = std::clamp(int(radius / 2.0f), 4, 16);
        glm::vec2 centers[4] = {{r.right() - radius, r.top() - radius},
                                {r.x + radius, r.top() - radius},
                                {r.x + radius, r.y + radius},
                                {r.right() - radius, r.y + radius}};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= seg; ++i) {
                float a = (float(q) + float(i) / float(seg)) * kPi * 0.5f;
                outline.push_back(centers[q] + radius * glm::vec2(std::cos(a), std::sin(a)));
            }
        std::vector<glm::vec2>& tris = fan_;
        tris.clear();
        glm::vec2 mid = r.center();
        for (std::size_t i = 0; i < outline.size(); ++i) {
            tris.push_back(mid);
            tris.push_back(outline[i]);
            tris.push_back(outline[(i + 1) % outline.size()]);
        }
        fillTriangles(tris, c);
    }

    void fillTriangles(std::span<const glm::vec2> v, Color c) override {
        flushBatch();
        SDL_Color sc = sdlColor(c);
        scratch_.clear();
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            for (int k = 0; k < 3; ++k)
                scratch_.push_back({toSdl(v[i + k]), sc, {0, 0}});
        }
        if (!scratch_.empty())
            SDL_RenderGeometry(r_, nullptr, scratch_.data(), int(scratch_.size()), nullptr, 0);
    }

    void drawTexture(const Texture& t, const RectF& dst, const TextureDraw& how) override {
        auto* tex = sdlOf(t);
        if (!tex || dst.w == 0 || dst.h == 0) return;
        if (how.rotationDeg != 0.0f) {
            // Turned pictures are few (no particle turns); SDL's own copy keeps the software
            // target's sampling of them exactly as it was.
            flushBatch();
            tint(tex, how.tint);
            SDL_FRect d = toSdl(dst);
            SDL_FPoint centre{how.pivot.x * dst.w, (1.0f - how.pivot.y) * dst.h};
            int flip = (how.flipX ? SDL_FLIP_HORIZONTAL : 0) | (how.flipY ? SDL_FLIP_VERTICAL : 0);
            SDL_RenderCopyExF(r_, tex, nullptr, &d, -double(how.rotationDeg), &centre,
                              static_cast<SDL_RendererFlip>(flip));
            return;
        }
        // The quad SDL_RenderCopy would make (flipped by its corners' uv), queued in the
        // picture's batch with the tint in its corners.
        const glm::vec2 corner[4] = {{dst.x, dst.top()},
                                     {dst.right(), dst.top()},
                                     {dst.right(), dst.y},
                                     {dst.x, dst.y}};  // top left, clockwise
        const float u0 = how.flipX ? 1.0f : 0.0f, v0 = how.flipY ? 1.0f : 0.0f;
        const SDL_FPoint uv[4] = {{u0, v0}, {1 - u0, v0}, {1 - u0, 1 - v0}, {u0, 1 - v0}};
        const SDL_Color col = sdlColor(how.tint);
        batchFor(tex);
        const int base = int(batch_.size());
        for (int k = 0; k < 4; ++k)
            batch_.push_back({toSdl(corner[k]), col, uv[k]});
        for (int k : {0, 1, 2, 0, 2, 3})
            batchIndices_.push_back(base + k);
    }

    void drawTextureFilled(const Texture& t, const RectF& dst, Color tintColor,
                           const ImageFill& fill) override {
        auto* tex = sdlOf(t);
        float a = std::clamp(fill.amount, 0.0f, 1.0f);
        if (!tex || a <= 0.0f) return;
        flushBatch();
        tint(tex, tintColor);
        const glm::vec2 px = pixelSize(tex);
        const float tw = px.x, th = px.y;
        if (fill.method == FillMethod::Horizontal) {
            float w = dst.w * a;
            RectF part{fill.reversed ? dst.right() - w : dst.x, dst.y, w, dst.h};
            SDL_Rect src{int(fill.reversed ? tw * (1 - a) : 0), 0, std::max(1, int(tw * a + 0.5f)),
                         int(th)};
            SDL_FRect d = toSdl(part);
            SDL_RenderCopyF(r_, tex, &src, &d);
        } else if (fill.method == FillMethod::Vertical) {
            float h = dst.h * a;
            RectF part{dst.x, fill.reversed ? dst.top() - h : dst.y, dst.w, h};
            int sh = std::max(1, int(th * a + 0.5f));
            // Texture rows run top-down: growing from the bottom shows its last rows.
            SDL_Rect src{0, fill.reversed ? 0 : int(th) - sh, int(tw), sh};
            SDL_FRect d = toSdl(part);
            SDL_RenderCopyF(r_, tex, &src, &d);
        } else {
            radialFill(tex, dst, tintColor, fill.radialStartDeg, fill.clockwise, a);
        }
    }

    void drawText(const TextStyle& style, std::string_view utf8, const RectF& box) override {
        if (utf8.empty()) return;
        const TextEntry* e = textEntry(style, utf8, style.wrap ? box.w : 0.0f);
        if (!e || !e->tex) return;
        float x = box.x, y = box.top() - float(e->h);
        if (style.alignH == TextAlignH::Center) x = box.x + (box.w - float(e->w)) * 0.5f;
        if (style.alignH == TextAlignH::Right) x = box.right() - float(e->w);
        if (style.alignV == TextAlignV::Middle) y = box.y + (box.h - float(e->h)) * 0.5f;
        if (style.alignV == TextAlignV::Bottom) y = box.y;
        flushBatch();
        tint(e->tex, style.color);
        pushClip(box);
        SDL_FRect d = toSdl(RectF{std::round(x), std::round(y), float(e->w), float(e->h)});
        SDL_RenderCopyF(r_, e->tex, nullptr, &d);
        popClip();
    }

    glm::vec2 measureText(const TextStyle& style, std::string_view utf8, float wrapWidth) override {
        if (utf8.empty()) return {0, 0};
        if (wrapWidth <= 0.0f && utf8.find('\n') == std::string_view::npos) {
            TTF_Font* f = font(style);
            int w = 0, h = 0;
            if (!f || TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return {0, 0};
            return {float(w), float(h)};
        }
        const TextEntry* e = textEntry(style, utf8, wrapWidth);
        return e ? glm::vec2(float(e->w), float(e->h)) : glm::vec2(0.0f);
    }

    void drawPolyline(std::span<const glm::vec2> pts, const StrokeStyle& s) override {
        stroke_.build(pts, s);
        drawStroke(stroke_);
    }

    void drawStroke(const StrokeMesh& mesh) override {
        if (!software_) {
            // On a GPU renderer the segments join the disc picture's batch, sampling its opaque
            // centre (the same pixels as plain triangles there), so resting strokes and their
            // caps are one draw. The software target keeps plain triangles: its textured
            // triangles are rasterised a little differently.
            if (SDL_Texture* disc = discTexture()) {
                batchFor(disc);
                for (const MeshVertex& v : mesh.segments) {
                    batchIndices_.push_back(int(batch_.size()));
                    batch_.push_back({toSdl(v.pos), sdlColor(v.color), {0.5f, 0.5f}});
                }
                fillDiscs(mesh.caps);
                return;
            }
        }
        if (!mesh.segments.empty()) {
            flushBatch();
            scratch_.clear();
            for (const MeshVertex& v : mesh.segments)
                scratch_.push_back({toSdl(v.pos), sdlColor(v.color), {0, 0}});
            SDL_RenderGeometry(r_, nullptr, scratch_.data(), int(scratch_.size()), nullptr, 0);
        }
        fillDiscs(mesh.caps);
    }

    void fillDiscs(std::span<const Disc> discs) override {
        SDL_Texture* disc = discTexture();
        if (!disc) return;
        batchFor(disc);
        for (const Disc& d : discs) {
            if (d.radius <= 0.0f) continue;
            const SDL_Color col = sdlColor(d.color);
            const float l = d.center.x - d.radius, r = d.center.x + d.radius;
            const float top = height_ - (d.center.y + d.radius), bottom = top + 2 * d.radius;
            const int base = int(batch_.size());
            batch_.push_back({{l, top}, col, {0, 0}});
            batch_.push_back({{r, top}, col, {1, 0}});
            batch_.push_back({{r, bottom}, col, {1, 1}});
            batch_.push_back({{l, bottom}, col, {0, 1}});
            for (int k : {0, 1, 2, 0, 2, 3})
                batchIndices_.push_back(base + k);
        }
    }

    /// Hands the queued batch to SDL; every other kind of drawing calls it first.
    void flushBatch() {
        if (!batchIndices_.empty()) {
            // The corners carry the tints; the picture's own modulation stays neutral.
            SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
            SDL_SetTextureAlphaMod(batchTexture_, 255);
            SDL_RenderGeometry(r_, batchTexture_, batch_.data(), int(batch_.size()),
                               batchIndices_.data(), int(batchIndices_.size()));
        }
        batch_.clear();
        batchIndices_.clear();
        batchTexture_ = nullptr;
    }

    void pushClip(const RectF& r) override {
        flushBatch();
        RectF c = r;
        if (!clips_.empty()) {
            const RectF& p = clips_.back();
            glm::vec2 lo = glm::max(c.min(), p.min()), hi = glm::min(c.max(), p.max());
            c = RectF::fromMinMax(lo, glm::max(lo, hi));
        }
        clips_.push_back(c);
        applyClip();
    }
    void popClip() override {
        flushBatch();
        if (!clips_.empty()) clips_.pop_back();
        applyClip();
    }
    void pushOpacity(float f) override {
        opacity_.push_back((opacity_.empty() ? 1.0f : opacity_.back()) * std::clamp(f, 0.0f, 1.0f));
    }
    void popOpacity() override {
        if (!opacity_.empty()) opacity_.pop_back();
    }

    std::shared_ptr<Texture> loadTexture(const std::string& path) override {
        // Kept for the painter's life: UI code may ask for the same picture every frame.
        if (auto it = textures_.find(path); it != textures_.end()) return it->second;
        std::shared_ptr<Texture> t = loadFromFile(path);
        textures_[path] = t;
        return t;
    }

    std::string fontFile() { return defaultFont().file; }

  private:
    struct TextEntry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };

    std::shared_ptr<Texture> loadFromFile(const std::string& path) {
        auto fail = [&](const std::string& why) {
            engine_.log().error("picture \"" + path + "\": " + why + "; drawn as nothing");
            return std::make_shared<SdlTexture>(path, nullptr, 0, 0);
        };
        // Only files under the assets: no absolute path, no "..", no link leading out.
        auto inside = Resources::resolveUnder(engine_.assetsDir(), path);
        if (!inside) return fail("path leaves the assets folder");
        const std::filesystem::path file = *inside;
        if (!std::filesystem::exists(file)) return fail("no such file " + file.string());
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (!s) return fail(std::string("cannot read ") + file.string() + ": " + IMG_GetError());
        // Sizes stay those of the file; on large targets an SVG is rasterised with more
        // pixels so that it stays sharp.
        int w = s->w, h = s->h;
        const int scale = svgRasterScale();
        if (scale > 1 && file.extension() == ".svg") {
            if (SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb")) {
                if (SDL_Surface* big = IMG_LoadSizedSVG_RW(rw, w * scale, h * scale)) {
                    SDL_FreeSurface(s);
                    s = big;
                }
                SDL_RWclose(rw);
            }
        }
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (!tex) return fail(std::string("cannot make a texture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return std::make_shared<SdlTexture>(path, tex, w, h);
    }

    int svgRasterScale() const {
        return std::clamp(int(std::ceil(float(targetSize().y) / 960.0f - 0.01f)), 1, 4);
    }

    static glm::vec2 pixelSize(SDL_Texture* t) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        return {float(w), float(h)};
    }

    SDL_Texture* sdlOf(const Texture& t) {
        auto* s = dynamic_cast<const SdlTexture*>(&t);
        return s ? s->sdl() : nullptr;
    }

    const FontChoice& defaultFont() {
        if (!fontLooked_) {
            font_ = findDefaultFont(engine_.log());
            fontLooked_ = true;
        }
        return font_;
    }

    TTF_Font* font(const TextStyle& style) {
        int px = std::max(1, int(std::lround(style.sizePx)));
        FontChoice choice = style.fontFile.empty() ? defaultFont() : FontChoice{style.fontFile, 0};
        if (choice.file.empty()) return nullptr;
        std::string key =
            choice.file + "#" + std::to_string(choice.index) + "@" + std::to_string(px);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFontIndex(choice.file.c_str(), px, choice.index);
        if (!f)
            engine_.log().error("font \"" + choice.file + "\" face " +
                                std::to_string(choice.index) + ": " + TTF_GetError() +
                                "; text not drawn");
        fonts_[key] = f;
        return f;
    }

    const TextEntry* textEntry(const TextStyle& style, std::string_view utf8, float wrapWidth) {
        TTF_Font* f = font(style);
        if (!f) return nullptr;
        int wrap = wrapWidth > 0 ? std::max(1, int(wrapWidth)) : 0;
        std::string key = std::to_string(std::uintptr_t(f)) + "|" + std::to_string(wrap) + "|" +
                          std::to_string(int(style.alignH)) + "|" + std::string(utf8);
        if (auto it = text_.find(key); it != text_.end()) return &it->second;
        if (text_.size() >= kTextCacheLimit) {
            for (auto& [k, e] : text_)
                SDL_DestroyTexture(e.tex);
            text_.clear();
        }
        int align = style.alignH == TextAlignH::Center  ? TTF_WRAPPED_ALIGN_CENTER
                    : style.alignH == TextAlignH::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                        : TTF_WRAPPED_ALIGN_LEFT;
        TTF_SetFontWrappedAlign(f, align);
        // Rendered white once; the colour is applied as a tint when drawn.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, std::string(utf8).c_str(),
                                                        {255, 255, 255, 255}, wrap);
        TextEntry e;
        if (s) {
            e.tex = SDL_CreateTextureFromSurface(r_, s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
            if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        } else {
            engine_.log().error(std::string("text not drawn: ") + TTF_GetError());
        }
        return &(text_[key] = e);
    }

    SDL_Texture* discTexture() {
        if (disc_) return disc_;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kDiscTextureSize, kDiscTextureSize, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        const float r = kDiscTextureSize * 0.5f;
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < kDiscTextureSize; ++y)
            for (int x = 0; x < kDiscTextureSize; ++x) {
                float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
                float a = std::clamp(r - d, 0.0f, 1.0f);  // one pixel of soft edge
                px[y * (s->pitch / 4) + x] = (Uint32(toByte(a)) << 24) | 0x00FFFFFFu;
            }
        disc_ = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (disc_) SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
        return disc_;
    }

    // A batch holds one picture's draws.
    void batchFor(SDL_Texture* t) {
        if (batchTexture_ != t) flushBatch();
        batchTexture_ = t;
    }

    void radialFill(SDL_Texture* tex, const RectF& dst, Color c, float startDeg, bool cw, float a) {
        // A fan from the centre to points on the rectangle's edge, one per degree of sweep.
        const glm::vec2 mid = dst.center(), half = dst.size() * 0.5f;
        if (half.x <= 0 || half.y <= 0) return;
        const int steps = std::max(1, int(std::ceil(360.0f * a)));
        auto edge = [&](float deg) {
            float rad = deg * kPi / 180.0f;
            glm::vec2 d(std::cos(rad), std::sin(rad));
            float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                               std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
            return mid + d * t;
        };
        // SDL rejects the whole batch for a coordinate a rounding error outside 0..1.
        auto uv = [&](glm::vec2 p) {
            return SDL_FPoint{std::clamp((p.x - dst.x) / dst.w, 0.0f, 1.0f),
                              std::clamp(1.0f - (p.y - dst.y) / dst.h, 0.0f, 1.0f)};
        };
        SDL_Color sc{255, 255, 255, 255};
        (void)c;  // the texture's colour mod carries the tint
        std::vector<SDL_Vertex> v;
        const float sweep = 360.0f * a * (cw ? -1.0f : 1.0f);
        for (int i = 0; i < steps; ++i) {
            glm::vec2 p0 = edge(startDeg + sweep * float(i) / float(steps));
            glm::vec2 p1 = edge(startDeg + sweep * float(i + 1) / float(steps));
            for (glm::vec2 p : {mid, p0, p1})
                v.push_back({toSdl(p), sc, uv(p)});
        }
        SDL_RenderGeometry(r_, tex, v.data(), int(v.size()), nullptr, 0);
    }

    static Color lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
    float opacity() const { return opacity_.empty() ? 1.0f : opacity_.back(); }
    SDL_Color sdlColor(Color c) const {
        return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * opacity())};
    }
    void setColor(Color c) {
        SDL_Color s = sdlColor(c);
        SDL_SetRenderDrawColor(r_, s.r, s.g, s.b, s.a);
    }
    void tint(SDL_Texture* t, Color c) {
        SDL_Color s = sdlColor(c);
        SDL_SetTextureColorMod(t, s.r, s.g, s.b);
        SDL_SetTextureAlphaMod(t, s.a);
    }
    SDL_FRect toSdl(const RectF& r) const { return {r.x, height_ - r.y - r.h, r.w, r.h}; }
    SDL_FPoint toSdl(glm::vec2 p) const { return {p.x, height_ - p.y}; }
    void applyClip() {
        if (clips_.empty()) {
            SDL_RenderSetClipRect(r_, nullptr);
            return;
        }
        const RectF& c = clips_.back();
        SDL_Rect r{int(std::floor(c.x)), int(std::floor(height_ - c.top())),
                   std::max(0, int(std::ceil(c.w))), std::max(0, int(std::ceil(c.h)))};
        // An empty SDL clip rectangle would switch clipping off; clip to one offscreen pixel.
        if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
        SDL_RenderSetClipRect(r_, &r);
    }

    Engine& engine_;
    SDL_Renderer* r_;
    float height_ = 0.0f;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, TTF_Font*> fonts_;
    std::map<std::string, TextEntry> text_;
    SDL_Texture* disc_ = nullptr;
    FontChoice font_;
    bool fontLooked_ = false;
    std::vector<RectF> clips_;
    std::vector<float> opacity_;
    // The open batch: quads and triangles of one picture, kept across frames for their room.
    SDL_Texture* batchTexture_ = nullptr;
    bool software_ = true;
    std::vector<SDL_Vertex> batch_;
    std::vector<int> batchIndices_;
    std::vector<SDL_Vertex> scratch_;
    std::vector<glm::vec2> outline_, fan_;  // rounded rectangles' room
    StrokeMesh stroke_;
};

Image readRendererPixels(SDL_Renderer* r) {
    Image img;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    if (w <= 0 || h <= 0) return img;
    std::vector<Uint32> raw(std::size_t(w) * h);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, raw.data(), w * 4) != 0)
        return img;
    img.width = w;
    img.height = h;
    img.pixels.resize(raw.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 p = raw[std::size_t(h - 1 - y) * w + x];
            img.pixels[std::size_t(y) * w + x] = {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), 255};
        }
    return img;
}

std::string nameOf(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

// The headless target: a software renderer on an RGB888 surface (ARGB would leave the picture
// slightly transparent when saved).
class SurfaceBackend final : public RenderBackend {
  public:
    explicit SurfaceBackend(Engine& engine) {
        glm::ivec2 sz{std::max(1, engine.screen().width), std::max(1, engine.screen().height)};
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, sz.x, sz.y, 32, SDL_PIXELFORMAT_RGB888);
        if (!surface_) throw std::runtime_error(std::string("render surface: ") + SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            SDL_FreeSurface(surface_);
            throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
        }
        painter_ = std::make_unique<SdlPainter>(engine, renderer_);
        painter_->beginFrame();
    }
    ~SurfaceBackend() override {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Painter& painter() override { return *painter_; }
    glm::ivec2 size() const override { return {surface_->w, surface_->h}; }
    bool pumpEvents(Engine&) override { return true; }
    void flush() override {
        painter_->flushBatch();
        SDL_RenderFlush(renderer_);
    }
    void present() override {}
    Image readPixels() override {
        painter_->flushBatch();
        return readRendererPixels(renderer_);
    }
    void setVSync(bool) override {}
    bool vSyncActive() const override { return false; }
    int refreshRate() const override { return 60; }
    void toggleFullscreen() override {}
    bool isWindow() const override { return false; }
    std::string rendererName() const override { return nameOf(renderer_); }
    std::string deviceName() const override { return {}; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
};

std::optional<Key> keyOf(SDL_Keycode k) {
    switch (k) {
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

class WindowBackend final : public RenderBackend {
  public:
    WindowBackend(Engine& engine, const WindowOptions& o)
        : engine_(engine), pointer_(engine.input()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   o.width, o.height, flags);
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error(std::string("window: ") + SDL_GetError());
        }
        vsync_ = engine.time().vSyncCount() > 0;
        makeRenderer();
        painter_ = std::make_unique<SdlPainter>(engine, renderer_);
        updateScreen();
    }
    ~WindowBackend() override {
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        // The video subsystem stays up: quitting it unloads the GL driver, whose own
        // allocations then read as leaks; a process opens its window once.
    }
    Painter& painter() override { return *painter_; }
    glm::ivec2 size() const override { return painter_->targetSize(); }

    bool pumpEvents(Engine& engine) override {
        SDL_Event e;
        bool open = true;
        glm::ivec2 win, draw = size();
        SDL_GetWindowSize(window_, &win.x, &win.y);
        auto mouse = [&](int x, int y) { return windowToScreen({float(x), float(y)}, win, draw); };
        constexpr long long kMouse = -1;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        updateScreen();
                        draw = size();
                        SDL_GetWindowSize(window_, &win.x, &win.y);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer_.down(kMouse, mouse(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        pointer_.move(kMouse, mouse(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        pointer_.up(kMouse);
                    break;
                case SDL_MOUSEWHEEL:
                    if (e.wheel.which != SDL_TOUCH_MOUSEID)
                        engine.input().feedWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                                     ? -e.wheel.preciseY
                                                     : e.wheel.preciseY);
                    break;
                case SDL_FINGERDOWN:
                    pointer_.down(e.tfinger.fingerId,
                                  touchToScreen({e.tfinger.x, e.tfinger.y}, draw));
                    break;
                case SDL_FINGERMOTION:
                    if (pointer_.held())
                        pointer_.move(e.tfinger.fingerId,
                                      touchToScreen({e.tfinger.x, e.tfinger.y}, draw));
                    break;
                case SDL_FINGERUP:
                    pointer_.up(e.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    if (auto k = keyOf(e.key.keysym.sym); k && !e.key.repeat)
                        engine.input().feedKeyDown(*k);
                    break;
                case SDL_KEYUP:
                    if (auto k = keyOf(e.key.keysym.sym)) engine.input().feedKeyUp(*k);
                    break;
                default:
                    break;
            }
        }
        return open;
    }

    void flush() override {
        painter_->flushBatch();
        SDL_RenderFlush(renderer_);
    }
    void present() override {
        painter_->flushBatch();
        SDL_RenderPresent(renderer_);
        painter_->beginFrame();
    }
    Image readPixels() override {
        painter_->flushBatch();
        return readRendererPixels(renderer_);
    }
    void setVSync(bool on) override {
        if (on == vsync_) return;
        vsync_ = on;
        SDL_RenderSetVSync(renderer_, on ? 1 : 0);
    }
    bool vSyncActive() const override {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer_, &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    int refreshRate() const override {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
            return 60;
        return mode.refresh_rate;
    }
    void toggleFullscreen() override {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        updateScreen();
    }
    bool isWindow() const override { return true; }
    std::string rendererName() const override { return nameOf(renderer_); }
    std::string deviceName() const override { return device_; }

  private:
    void makeRenderer() {
        // SDL turns its command batching off when SDL_RENDER_DRIVER names a driver (in case the
        // program draws with GL itself); this one never does, so keep it on.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        Uint32 vs = vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vs);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("renderer: " + why);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Which driver SDL picked (SDL_RENDER_DRIVER asks for one) decides the frame's cost,
        // and for GL which device runs it (llvmpipe is Mesa's software rasteriser).
        const std::string name = nameOf(renderer_);
        if (name.rfind("opengl", 0) == 0) {
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned kGlRenderer = 0x1F01;
            if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
                if (const unsigned char* device = get(kGlRenderer))
                    device_ = reinterpret_cast<const char*>(device);
        }
        engine_.log().debug("window renderer: " + name +
                            (device_.empty() ? std::string() : " (" + device_ + ")"));
    }
    void updateScreen() {
        glm::ivec2 s = size();
        engine_.screen().width = s.x;
        engine_.screen().height = s.y;
        engine_.screen().orientation = orientationOf(s);
        painter_->beginFrame();
    }

    Engine& engine_;
    PrimaryPointer pointer_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
    bool vsync_ = true;
    std::string device_;
};

}  // namespace

std::unique_ptr<RenderBackend> makeSurfaceBackend(Engine& engine) {
    return std::make_unique<SurfaceBackend>(engine);
}

std::unique_ptr<RenderBackend> makeWindowBackend(Engine& engine, const WindowOptions& options) {
    return std::make_unique<WindowBackend>(engine, options);
}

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

// fontconfig (parsing the system's configuration) and D-Bus (opened by SDL's video setup) each
// leak a small block once per process; keep the sanitizer builds from failing on them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
