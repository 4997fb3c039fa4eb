#pragma once
// The Painter on an SDL renderer (window or software surface) with its picture and text caches.
// Private to the render module: the backends' .cpp files include it, nothing else.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GlLiquid.h"
#include "platform/render/Image.h"
#include "platform/render/LiquidField.h"
#include "platform/render/Painter.h"
#include "platform/render/SdlFonts.h"
#include "platform/render/StrokeMesh.h"

namespace eng {

class Engine;

class SdlPainter final : public Painter {
  public:
    SdlPainter(Engine& engine, SDL_Renderer* r);
    ~SdlPainter() override;

    glm::ivec2 targetSize() const override;

    void beginFrame() { height_ = float(targetSize().y); }

    void clear(Color c) override;

    void fillRect(const RectF& r, Color c) override;

    void strokeRect(const RectF& r, Color c, float t) override;

    void fillRoundedRect(const RectF& r, float radius, Color c) override;

    void fillTriangles(std::span<const glm::vec2> v, Color c) override;

    void drawTexture(const Texture& t, const RectF& dst, const TextureDraw& how) override;

    void drawTextureFilled(const Texture& t, const RectF& dst, Color tintColor,
                           const ImageFill& fill) override;

    void drawText(const TextStyle& style, std::string_view utf8, const RectF& box) override;

    glm::vec2 measureText(const TextStyle& style, std::string_view utf8, float wrapWidth) override;

    void drawPolyline(std::span<const glm::vec2> pts, const StrokeStyle& s) override;

    void drawStroke(const StrokeMesh& mesh) override;

    void fillDiscs(std::span<const Disc> discs) override;

    /// On OpenGL the GPU pass (GlLiquid); otherwise, or when that cannot run, the software field
    /// uploaded as one picture.
    void drawLiquid(std::span<const LiquidBlob> blobs,
                    std::span<const LiquidLook, kLiquidLooks> looks) override;
    void prepareLiquid(std::span<const LiquidBlob> blobs,
                       std::span<const LiquidLook, kLiquidLooks> looks) override;

    /// Hands the queued batch to SDL; every other kind of drawing calls it first.
    void flushBatch();

    void pushClip(const RectF& r) override;
    void popClip() override;
    void pushOpacity(float f) override;
    void popOpacity() override;

    std::shared_ptr<Texture> loadTexture(const std::string& path) override;

  private:
    struct TextEntry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };

    std::shared_ptr<Texture> loadFromFile(const std::string& path);

    int svgRasterScale() const;

    static glm::vec2 pixelSize(SDL_Texture* t);

    SDL_Texture* sdlOf(const Texture& t);

    const TextEntry* textEntry(const TextStyle& style, std::string_view utf8, float wrapWidth);

    SDL_Texture* discTexture();

    // A batch holds one picture's draws.
    void batchFor(SDL_Texture* t);

    void radialFill(SDL_Texture* tex, const RectF& dst, Color c, float startDeg, bool cw, float a);

    static Color lerp(Color a, Color b, float t);
    float opacity() const { return opacity_.empty() ? 1.0f : opacity_.back(); }
    SDL_Color sdlColor(Color c) const;
    void setColor(Color c);
    void tint(SDL_Texture* t, Color c);
    SDL_FRect toSdl(const RectF& r) const { return {r.x, height_ - r.y - r.h, r.w, r.h}; }
    SDL_FPoint toSdl(glm::vec2 p) const { return {p.x, height_ - p.y}; }
    void applyClip();

    Engine& engine_;
    SDL_Renderer* r_;
    float height_ = 0.0f;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, TextEntry> text_;
    SDL_Texture* disc_ = nullptr;
    SdlFonts fonts_;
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
    // The liquid layer: the GPU pass when it can run (tried once), else the software field and
    // the streaming picture it is uploaded through.
    std::unique_ptr<GlLiquid> glLiquid_;
    GlLiquid* glLiquid();  // made at the first use; null on the software path
    bool glLiquidTried_ = false;
    LiquidField liquidField_;
    SDL_Texture* liquidTexture_ = nullptr;
    glm::ivec2 liquidTextureSize_{0};
    std::vector<Color32> liquidRows_;
};

/// The renderer's pixels so far this frame, bottom row first as Image keeps them.
Image readRendererPixels(SDL_Renderer* r);
/// SDL's name of the renderer's driver ("software", "opengl", ...).
std::string rendererNameOf(SDL_Renderer* r);

}  // namespace eng
