// The Painter on an SDL renderer: batched pictures and discs, text and picture caches.
#include "platform/render/SdlPainter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/resources/Resources.h"

namespace eng {

namespace {

// Side of the disc picture in pixels, which puts its centre at 32, 32 and its radius at 32.
constexpr int kDiscTextureSize = 64;
// Number of rendered texts at which textEntry empties the whole cache before adding another.
constexpr std::size_t kTextCacheLimit = 512;

Uint8 toByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Owns its SDL texture until release() is called. The reported size is the picture's own, which
// can be smaller than the pixel size of an enlarged SVG.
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
        // Callers may still hold this object through a shared pointer. With the pointer cleared
        // its destructor does nothing, and drawing it is skipped.
        tex_ = nullptr;
        width_ = height_ = 0;
    }

  private:
    SDL_Texture* tex_;
};

// Decoded pictures, shared by every painter in the process: a headless search starts an engine
// for every play, and decoding the same SVGs again each time was an eighth of a play. A file
// written since it was decoded is decoded again.
class DecodedPictures {
  public:
    struct Picture {
        int w = 0, h = 0;  // the file's own size
        // Compared with the file's present time on every request to notice a rewritten file.
        std::filesystem::file_time_type written;
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pixels{nullptr, SDL_FreeSurface};
    };

    static DecodedPictures& instance() {
        static DecodedPictures pictures;
        return pictures;
    }

    /// A texture of the picture at `file`, rasterised `scale` times larger if an SVG; nullptr
    /// with `why` when it cannot be read.
    SDL_Texture* texture(SDL_Renderer* r, const std::filesystem::path& file, int scale, int& w,
                         int& h, std::string& why) {
        std::error_code ec;
        // The error code overload does not throw for a missing file. The time it yields then
        // differs from a stored one, so decode() runs and reports the reason.
        const auto written = std::filesystem::last_write_time(file, ec);
        // The scale is part of the key, so painters with targets of different sizes can hold the
        // same SVG at different resolutions.
        const std::string key = file.string() + "@" + std::to_string(scale);
        // Held through decoding as well, so two painters asking for the same file do not decode it
        // twice; the second waits and finds it stored.
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(key);
        if (it == pictures_.end() || it->second.written != written) {
            Picture p;
            // Nothing is stored on failure, so a later request tries the file again.
            if (!decode(file, scale, p, why)) return nullptr;
            // This time was read before decoding. A file rewritten meanwhile no longer matches it
            // and is decoded again on the next request.
            p.written = written;
            it = pictures_.insert_or_assign(key, std::move(p)).first;
        }
        w = it->second.w;
        h = it->second.h;
        // Under the lock: the surface is only read, but SDL may lock one while it copies.
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r, it->second.pixels.get());
        if (!tex) why = std::string("cannot make a texture: ") + SDL_GetError();
        return tex;
    }

  private:
    static bool decode(const std::filesystem::path& file, int scale, Picture& p, std::string& why) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (!s) {
            why = std::string("cannot read ") + file.string() + ": " + IMG_GetError();
            return false;
        }
        // Sizes stay those of the file; on large targets an SVG is rasterised with more
        // pixels so that it stays sharp.
        p.w = s->w;
        // A 100 by 50 SVG at scale 2 is kept as 200 by 100 pixels but still reports 100 by 50.
        p.h = s->h;
        if (scale > 1 && file.extension() == ".svg") {
            if (SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb")) {
                // If the larger version cannot be made, the surface at the file's own size stays
                // in use.
                if (SDL_Surface* big = IMG_LoadSizedSVG_RW(rw, p.w * scale, p.h * scale)) {
                    SDL_FreeSurface(s);
                    s = big;
                }
                SDL_RWclose(rw);
            }
        }
        p.pixels.reset(s);
        return true;
    }

    std::mutex mutex_;
    std::map<std::string, Picture> pictures_;
};

}  // namespace

// The renderer is used but not owned, and it must outlive the painter because the destructor still
// destroys textures made on it.
SdlPainter::SdlPainter(Engine& engine, SDL_Renderer* r) : engine_(engine), r_(r), fonts_(engine) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        engine_.log().error(std::string("SDL_ttf: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // When the renderer cannot be queried it counts as software, which selects the plain triangle
    // path and keeps the GPU liquid layer off.
    software_ = SDL_GetRendererInfo(r_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE);
}

// Loaded pictures are only released, since callers may still share them. Text, disc and liquid
// textures belong to the painter alone and are destroyed here.
SdlPainter::~SdlPainter() {
    for (auto& [k, t] : textures_)
        static_cast<SdlTexture&>(*t).release();
    for (auto& [k, e] : text_)
        SDL_DestroyTexture(e.tex);
    if (disc_) SDL_DestroyTexture(disc_);
    if (liquidTexture_) SDL_DestroyTexture(liquidTexture_);
    glLiquid_.reset();  // its textures go before the renderer
}

glm::ivec2 SdlPainter::targetSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    return {w, h};
}

// Always clears to an opaque colour: neither the colour's alpha nor the opacity stack has a say.
void SdlPainter::clear(Color c) {
    flushBatch();
    SDL_SetRenderDrawColor(r_, toByte(c.r), toByte(c.g), toByte(c.b), 255);
    SDL_RenderClear(r_);
}

void SdlPainter::fillRect(const RectF& r, Color c) {
    // Pictures queued earlier must reach SDL before this rectangle, or they would end up on top of
    // it.
    flushBatch();
    setColor(c);
    SDL_FRect fr = toSdl(r);
    SDL_RenderFillRectF(r_, &fr);
}

void SdlPainter::strokeRect(const RectF& r, Color c, float t) {
    // Limited to half of each side so that opposite strips cannot overlap: a 100 by 40 rectangle
    // with t = 30 is drawn with 20.
    t = std::min({t, r.w * 0.5f, r.h * 0.5f});
    fillRect({r.x, r.y, r.w, t}, c);
    fillRect({r.x, r.top() - t, r.w, t}, c);
    // The side strips leave out the corners, which the first two strips cover. A translucent
    // colour would otherwise blend twice there.
    fillRect({r.x, r.y + t, t, r.h - 2 * t}, c);
    fillRect({r.right() - t, r.y + t, t, r.h - 2 * t}, c);
}

void SdlPainter::fillRoundedRect(const RectF& r, float radius, Color c) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) return fillRect(r, c);
    // A convex outline around the four corner arcs, filled as a fan from the centre.
    std::vector<glm::vec2>& outline = outline_;
    outline.clear();
    // More segments for larger arcs: radius 20 gives 10 per corner, hence 44 outline points and as
    // many triangles.
    const int seg = std::clamp(int(radius / 2.0f), 4, 16);
    // Top right first and then counterclockwise, so that corner q matches the quarter turn
    // starting at q times 90 degrees in the loop below.
    glm::vec2 centers[4] = {{r.right() - radius, r.top() - radius},
                            {r.x + radius, r.top() - radius},
                            {r.x + radius, r.y + radius},
                            {r.right() - radius, r.y + radius}};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= seg; ++i) {
            float a = (float(q) + float(i) / float(seg)) * glm::half_pi<float>();
            outline.push_back(centers[q] + radius * glm::vec2(std::cos(a), std::sin(a)));
        }
    std::vector<glm::vec2>& tris = fan_;
    tris.clear();
    glm::vec2 mid = r.center();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        tris.push_back(mid);
        tris.push_back(outline[i]);
        // The modulo joins the last point back to the first and closes the shape.
        tris.push_back(outline[(i + 1) % outline.size()]);
    }
    fillTriangles(tris, c);
}

void SdlPainter::fillTriangles(std::span<const glm::vec2> v, Color c) {
    flushBatch();
    SDL_Color sc = sdlColor(c);
    scratch_.clear();
    // One or two vertices left over after the last full triangle are ignored, so 7 vertices draw
    // two triangles.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        for (int k = 0; k < 3; ++k)
            scratch_.push_back({toSdl(v[i + k]), sc, {0, 0}});
    }
    if (!scratch_.empty())
        SDL_RenderGeometry(r_, nullptr, scratch_.data(), int(scratch_.size()), nullptr, 0);
}

void SdlPainter::drawTexture(const Texture& t, const RectF& dst, const TextureDraw& how) {
    auto* tex = sdlOf(t);
    // A picture that failed to load has no SDL texture and draws nothing.
    if (!tex || dst.w == 0 || dst.h == 0) return;
    if (how.rotationDeg != 0.0f) {
        // Turned pictures are few (no particle turns); SDL's own copy keeps the software
        // target's sampling of them exactly as it was.
        flushBatch();
        tint(tex, how.tint);
        SDL_FRect d = toSdl(dst);
        // The pivot is a fraction of the rectangle with y upwards, while SDL measures from the top
        // left: a pivot of 0.5, 0 becomes the middle of the bottom edge.
        SDL_FPoint centre{how.pivot.x * dst.w, (1.0f - how.pivot.y) * dst.h};
        int flip = (how.flipX ? SDL_FLIP_HORIZONTAL : 0) | (how.flipY ? SDL_FLIP_VERTICAL : 0);
        // SDL turns clockwise for positive angles, so the sign is changed to make positive
        // rotationDeg turn counterclockwise.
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
    // With flipX the left corners take u = 1 and the right ones u = 0, which mirrors the picture
    // without moving the quad.
    const float u0 = how.flipX ? 1.0f : 0.0f, v0 = how.flipY ? 1.0f : 0.0f;
    const SDL_FPoint uv[4] = {{u0, v0}, {1 - u0, v0}, {1 - u0, 1 - v0}, {u0, 1 - v0}};
    const SDL_Color col = sdlColor(how.tint);
    // Has to come before base is read, because a change of texture flushes and empties batch_, and
    // the indices would then point past its end.
    batchFor(tex);
    const int base = int(batch_.size());
    for (int k = 0; k < 4; ++k)
        batch_.push_back({toSdl(corner[k]), col, uv[k]});
    for (int k : {0, 1, 2, 0, 2, 3})
        batchIndices_.push_back(base + k);
}

// Shows only a part of the picture by cutting source and destination in the same proportion, so
// the visible part is not stretched. An amount of zero or less draws nothing.
void SdlPainter::drawTextureFilled(const Texture& t, const RectF& dst, Color tintColor,
                                   const ImageFill& fill) {
    auto* tex = sdlOf(t);
    float a = std::clamp(fill.amount, 0.0f, 1.0f);
    if (!tex || a <= 0.0f) return;
    flushBatch();
    tint(tex, tintColor);
    // The source rectangle needs the texture's real pixels, not the size the Texture reports,
    // since an SVG may have been rasterised larger.
    const glm::vec2 px = pixelSize(tex);
    const float tw = px.x, th = px.y;
    if (fill.method == FillMethod::Horizontal) {
        float w = dst.w * a;
        RectF part{fill.reversed ? dst.right() - w : dst.x, dst.y, w, dst.h};
        // For a 100 pixel wide texture at a = 0.25 this takes 25 columns, from 0 normally and from
        // 75 when reversed. At least one column is taken, so a tiny amount still has a source.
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

// Draws a cached texture of the whole text, placed in the box by its alignment and cut off at the
// box's edges. Top left is the starting position that the alignment tests override.
void SdlPainter::drawText(const TextStyle& style, std::string_view utf8, const RectF& box) {
    if (utf8.empty()) return;
    // The entry stays valid only until a later textEntry call empties the cache, so it is used at
    // once and not kept.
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
    // A centred text can start on half a pixel. Rounding keeps the glyph pixels on the target's
    // grid, where they are not blurred.
    SDL_FRect d = toSdl(RectF{std::round(x), std::round(y), float(e->w), float(e->h)});
    SDL_RenderCopyF(r_, e->tex, nullptr, &d);
    popClip();
}

glm::vec2 SdlPainter::measureText(const TextStyle& style, std::string_view utf8, float wrapWidth) {
    if (utf8.empty()) return {0, 0};
    // A single unwrapped line is measured from the font alone. Other texts are rendered through
    // textEntry, and drawing them later with the same width and alignment finds that entry.
    if (wrapWidth <= 0.0f && utf8.find('\n') == std::string_view::npos) {
        TTF_Font* f = fonts_.font(style);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return {0, 0};
        return {float(w), float(h)};
    }
    const TextEntry* e = textEntry(style, utf8, wrapWidth);
    return e ? glm::vec2(float(e->w), float(e->h)) : glm::vec2(0.0f);
}

void SdlPainter::drawPolyline(std::span<const glm::vec2> pts, const StrokeStyle& s) {
    stroke_.build(pts, s);
    drawStroke(stroke_);
}

void SdlPainter::drawStroke(const StrokeMesh& mesh) {
    // If the disc picture cannot be made, the code falls through to the plain triangles below and
    // the caps are left out.
    if (!software_) {
        // On a GPU renderer the segments join the disc picture's batch, sampling its opaque
        // centre (the same pixels as plain triangles there), so resting strokes and their
        // caps are one draw. The software target keeps plain triangles: its textured
        // triangles are rasterised a little differently.
        if (SDL_Texture* disc = discTexture()) {
            batchFor(disc);
            for (const MeshVertex& v : mesh.segments) {
                // The index is taken before the vertex is added, so it names the vertex pushed on
                // the next line.
                batchIndices_.push_back(int(batch_.size()));
                batch_.push_back({toSdl(v.pos), sdlColor(v.color), {0.5f, 0.5f}});
            }
            // fillDiscs asks for the same texture, so the caps continue this batch and lie over
            // the segments.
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

void SdlPainter::fillDiscs(std::span<const Disc> discs) {
    SDL_Texture* disc = discTexture();
    if (!disc) return;
    batchFor(disc);
    for (const Disc& d : discs) {
        if (d.radius <= 0.0f) continue;
        const SDL_Color col = sdlColor(d.color);
        const float l = d.center.x - d.radius, r = d.center.x + d.radius;
        // Turns the upward y into SDL's downward one: with a height of 600, a disc of radius 10 at
        // y = 100 spans 490 to 510.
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
GlLiquid* SdlPainter::glLiquid() {
    // Tried once per painter. After a failure the pointer stays null, the reason is logged a
    // single time and drawLiquid uses the software field.
    if (!software_ && !glLiquidTried_) {
        glLiquidTried_ = true;
        std::string why;
        glLiquid_ = GlLiquid::make(r_, why);
        engine_.log().debug(glLiquid_ ? std::string("liquid layer: drawn on the GPU")
                                      : "liquid layer: drawn in software (" + why + ")");
    }
    return glLiquid_.get();
}

// Gives the GPU version its chance to work on the blobs ahead of drawLiquid. Without it nothing
// happens here beyond the flush, and drawLiquid does the whole job.
void SdlPainter::prepareLiquid(std::span<const LiquidBlob> blobs,
                               std::span<const LiquidLook, kLiquidLooks> looks) {
    flushBatch();
    if (blobs.empty()) return;
    if (GlLiquid* gl = glLiquid()) gl->prepare(blobs, looks, targetSize());
}

void SdlPainter::drawLiquid(std::span<const LiquidBlob> blobs,
                            std::span<const LiquidLook, kLiquidLooks> looks) {
    flushBatch();
    if (blobs.empty()) return;
    const glm::ivec2 target = targetSize();
    glLiquid();
    // The GPU path is taken only with no clip and full opacity. Otherwise, or when draw() returns
    // false, the software field below is used, which follows both.
    if (glLiquid_ && clips_.empty() && opacity() >= 1.0f && glLiquid_->draw(blobs, looks, target))
        return;
    liquidField_.render(blobs, looks, target);
    const glm::ivec4 box = liquidField_.box();
    // The z and w parts of the box are its width and height in pixels; an empty box leaves nothing
    // to draw.
    if (box.z <= 0 || box.w <= 0) return;
    // The texture is replaced only when the box no longer fits. A smaller box uses its top left
    // part.
    if (!liquidTexture_ || liquidTextureSize_.x < box.z || liquidTextureSize_.y < box.w) {
        if (liquidTexture_) SDL_DestroyTexture(liquidTexture_);
        // Room for the whole target, so that it is made once.
        liquidTextureSize_ = glm::max(target, glm::ivec2(box.z, box.w));
        liquidTexture_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                           liquidTextureSize_.x, liquidTextureSize_.y);
        if (!liquidTexture_) {
            engine_.log().error(std::string("liquid layer: no picture: ") + SDL_GetError());
            liquidTextureSize_ = glm::ivec2(0);
            return;
        }
        SDL_SetTextureBlendMode(liquidTexture_, SDL_BLENDMODE_BLEND);
    }
    // The field's rows run bottom up, a texture's top down.
    const std::vector<Color32>& px = liquidField_.pixels();
    liquidRows_.resize(px.size());
    // With three rows, row 0 of the field is copied to row 2 of the texture data.
    for (int y = 0; y < box.w; ++y)
        std::copy_n(px.begin() + std::ptrdiff_t(y) * box.z, box.z,
                    liquidRows_.begin() + std::ptrdiff_t(box.w - 1 - y) * box.z);
    const SDL_Rect part{0, 0, box.z, box.w};
    // The pitch follows the box's width, not the texture's, because liquidRows_ is packed without
    // gaps at four bytes a pixel.
    SDL_UpdateTexture(liquidTexture_, &part, liquidRows_.data(), box.z * 4);
    SDL_SetTextureAlphaMod(liquidTexture_, toByte(opacity()));
    const SDL_FRect dst = toSdl(RectF{float(box.x), float(box.y), float(box.z), float(box.w)});
    SDL_RenderCopyF(r_, liquidTexture_, &part, &dst);
}

// Sends the queued quads and triangles to SDL in one call and leaves no batch open. It must run
// before any direct drawing or clip change, as queued items would otherwise be drawn too late or
// under the wrong clip.
void SdlPainter::flushBatch() {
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

void SdlPainter::pushClip(const RectF& r) {
    flushBatch();
    RectF c = r;
    if (!clips_.empty()) {
        const RectF& p = clips_.back();
        // A nested clip can only shrink the area: 80..150 inside 0..100 gives 80..100. When the
        // two do not meet, the outer max yields a size of zero instead of a negative one.
        glm::vec2 lo = glm::max(c.min(), p.min()), hi = glm::min(c.max(), p.max());
        c = RectF::fromMinMax(lo, glm::max(lo, hi));
    }
    clips_.push_back(c);
    applyClip();
}

void SdlPainter::popClip() {
    flushBatch();
    // An extra pop is harmless: the stack stays empty and clipping is switched off.
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlPainter::pushOpacity(float f) {
    // Stores the product with the level below, so 0.5 inside 0.5 gives 0.25 and popping restores
    // the outer value. No flush is needed, because queued corners already hold the opacity of
    // their own moment.
    opacity_.push_back((opacity_.empty() ? 1.0f : opacity_.back()) * std::clamp(f, 0.0f, 1.0f));
}

void SdlPainter::popOpacity() {
    if (!opacity_.empty()) opacity_.pop_back();
}

std::shared_ptr<Texture> SdlPainter::loadTexture(const std::string& path) {
    // Kept for the painter's life: UI code may ask for the same picture every frame.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::shared_ptr<Texture> t = loadFromFile(path);
    // Failed loads are kept as well, so a missing picture is logged once, and this painter does
    // not look for it again.
    textures_[path] = t;
    return t;
}

// Never returns null: on failure the caller gets a texture of size 0 by 0 that draws nothing.
std::shared_ptr<Texture> SdlPainter::loadFromFile(const std::string& path) {
    auto fail = [&](const std::string& why) {
        engine_.log().error("picture \"" + path + "\": " + why + "; drawn as nothing");
        return std::make_shared<SdlTexture>(path, nullptr, 0, 0);
    };
    // Only files under the assets: no absolute path, no "..", no link leading out.
    auto inside = Resources::resolveUnder(engine_.assetsDir(), path);
    if (!inside) return fail("path leaves the assets folder");
    const std::filesystem::path file = *inside;
    if (!std::filesystem::exists(file)) return fail("no such file " + file.string());
    int w = 0, h = 0;
    std::string why;
    SDL_Texture* tex = DecodedPictures::instance().texture(r_, file, svgRasterScale(), w, h, why);
    if (!tex) return fail(why);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return std::make_shared<SdlTexture>(path, tex, w, h);
}

int SdlPainter::svgRasterScale() const {
    // One step for every 960 pixels of target height, rounded up and held to 1..4: 960 gives 1,
    // 1080 gives 2 and 1920 gives 2. The small subtraction keeps a height just over a multiple
    // from moving up a step.
    return std::clamp(int(std::ceil(float(targetSize().y) / 960.0f - 0.01f)), 1, 4);
}

glm::vec2 SdlPainter::pixelSize(SDL_Texture* t) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return {float(w), float(h)};
}

SDL_Texture* SdlPainter::sdlOf(const Texture& t) {
    // A Texture of another class yields null, which the drawing methods treat as nothing to draw.
    auto* s = dynamic_cast<const SdlTexture*>(&t);
    return s ? s->sdl() : nullptr;
}

// Returns the rendered text from the cache, rendering it on first use; null means that the font
// could not be opened.
const SdlPainter::TextEntry* SdlPainter::textEntry(const TextStyle& style, std::string_view utf8,
                                                   float wrapWidth) {
    TTF_Font* f = fonts_.font(style);
    if (!f) return nullptr;
    // SDL_ttf reads a width of 0 as breaking at line ends only, so a positive width below one
    // pixel is raised to 1 to keep wrapping on.
    int wrap = wrapWidth > 0 ? std::max(1, int(wrapWidth)) : 0;
    // The font pointer stands for file, face and size, since SdlFonts keeps a face open until it
    // is destroyed. The colour is left out, so the same text in two colours shares one entry.
    std::string key = std::to_string(std::uintptr_t(f)) + "|" + std::to_string(wrap) + "|" +
                      std::to_string(int(style.alignH)) + "|" + std::string(utf8);
    if (auto it = text_.find(key); it != text_.end()) return &it->second;
    // Everything goes at once, including texts still in use, which are rendered again when next
    // drawn. Pointers returned earlier are invalid after this.
    if (text_.size() >= kTextCacheLimit) {
        for (auto& [k, e] : text_)
            SDL_DestroyTexture(e.tex);
        text_.clear();
    }
    int align = style.alignH == TextAlignH::Center  ? TTF_WRAPPED_ALIGN_CENTER
                : style.alignH == TextAlignH::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_LEFT;
    // Alignment is a setting of the shared font, so it is set before each render and not assumed
    // from the last one.
    TTF_SetFontWrappedAlign(f, align);
    // Rendered white once; the colour is applied as a tint when drawn.
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(f, std::string(utf8).c_str(), {255, 255, 255, 255}, wrap);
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
    // A failed render is stored too, which stops the error from being logged each frame. Map
    // entries do not move when others are added, so the pointer survives later insertions.
    return &(text_[key] = e);
}

// Makes the soft edged white disc on first use. If that fails nothing is remembered, and the next
// call tries again.
SDL_Texture* SdlPainter::discTexture() {
    if (disc_) return disc_;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kDiscTextureSize, kDiscTextureSize, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float r = kDiscTextureSize * 0.5f;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < kDiscTextureSize; ++y)
        for (int x = 0; x < kDiscTextureSize; ++x) {
            // The half pixel measures from pixel centres, which keeps the disc symmetric about 32,
            // 32.
            float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
            // At a distance of 31.5 the alpha is 0.5, from 31 inwards it is 1 and from 32 outwards
            // it is 0.
            float a = std::clamp(r - d, 0.0f, 1.0f);  // one pixel of soft edge
            // White in every pixel, with only the alpha varying, lets the corner colours decide
            // the disc's colour. The pitch is in bytes, hence the division by 4.
            px[y * (s->pitch / 4) + x] = (Uint32(toByte(a)) << 24) | 0x00FFFFFFu;
        }
    disc_ = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (disc_) SDL_SetTextureBlendMode(disc_, SDL_BLENDMODE_BLEND);
    return disc_;
}

// A batch holds one picture's draws.
void SdlPainter::batchFor(SDL_Texture* t) {
    // Drawing with another texture closes the open batch, which keeps overlapping pictures in call
    // order. Repeated use of one texture adds to the same batch.
    if (batchTexture_ != t) flushBatch();
    batchTexture_ = t;
}

void SdlPainter::radialFill(SDL_Texture* tex, const RectF& dst, Color c, float startDeg, bool cw,
                            float a) {
    // A fan from the centre to points on the rectangle's edge, one per degree of sweep.
    const glm::vec2 mid = dst.center(), half = dst.size() * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    // At a = 0.25 the sweep is 90 degrees in 90 triangles; a very small amount still gets one.
    const int steps = std::max(1, int(std::ceil(360.0f * a)));
    auto edge = [&](float deg) {
        float rad = glm::radians(deg);
        glm::vec2 d(std::cos(rad), std::sin(rad));
        // The distance along the ray to the nearer pair of sides: with half sizes 50 and 20, 0
        // degrees gives 50, and 90 degrees gives 20. The tests avoid dividing by almost zero when
        // the ray runs parallel to a side.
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
    // Angles grow counterclockwise from the right with y upwards, so a clockwise sweep is
    // negative.
    const float sweep = 360.0f * a * (cw ? -1.0f : 1.0f);
    for (int i = 0; i < steps; ++i) {
        // Angles are computed from the step number instead of being added up, so neighbouring
        // triangles share the same edge point and no error builds up.
        glm::vec2 p0 = edge(startDeg + sweep * float(i) / float(steps));
        glm::vec2 p1 = edge(startDeg + sweep * float(i + 1) / float(steps));
        for (glm::vec2 p : {mid, p0, p1})
            v.push_back({toSdl(p), sc, uv(p)});
    }
    // Drawn directly, not through the batch; drawTextureFilled has already flushed it and set the
    // tint.
    SDL_RenderGeometry(r_, tex, v.data(), int(v.size()), nullptr, 0);
}

// Mixes all four channels, giving a at t = 0 and b at t = 1. Here t is not clamped, so values
// outside that range extrapolate.
Color SdlPainter::lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

SDL_Color SdlPainter::sdlColor(Color c) const {
    // The stacked opacity scales the alpha alone: alpha 0.8 under opacity 0.5 becomes 102.
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * opacity())};
}

void SdlPainter::setColor(Color c) {
    SDL_Color s = sdlColor(c);
    SDL_SetRenderDrawColor(r_, s.r, s.g, s.b, s.a);
}

// The modulation stays on the texture after the draw, so direct copies set it each time and
// flushBatch resets it to neutral.
void SdlPainter::tint(SDL_Texture* t, Color c) {
    SDL_Color s = sdlColor(c);
    SDL_SetTextureColorMod(t, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(t, s.a);
}

void SdlPainter::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(r_, nullptr);
        return;
    }
    const RectF& c = clips_.back();
    // SDL wants the top edge measured downwards, so it is the target's height less the rectangle's
    // upper side.
    SDL_Rect r{int(std::floor(c.x)), int(std::floor(height_ - c.top())),
               std::max(0, int(std::ceil(c.w))), std::max(0, int(std::ceil(c.h)))};
    // An empty SDL clip rectangle would switch clipping off; clip to one offscreen pixel.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(r_, &r);
}

// Reads the whole target back as an Image with its rows bottom up. A target without size or a
// failed read gives an empty image.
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
            // SDL delivers the top row first: with a height of 3, image row 0 comes from raw row
            // 2.
            Uint32 p = raw[std::size_t(h - 1 - y) * w + x];
            // The shifts unpack red, green and blue from the ARGB value. Alpha is set to 255, so
            // the image is opaque whatever the target held.
            img.pixels[std::size_t(y) * w + x] = {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), 255};
        }
    return img;
}

std::string rendererNameOf(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    // A failed query or a missing name both give "unknown", so the string is never built from a
    // null pointer.
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

}  // namespace eng
