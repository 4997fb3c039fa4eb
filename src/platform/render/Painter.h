#pragma once
// Immediate drawing in screen pixels: origin at the bottom left, y up, one unit = one pixel of
// the render target (engine.screen() size). Backend-neutral: the SDL window and the headless
// surface both implement it. World renderers convert through a Camera first; the UI toolkit
// draws here directly in its overlay pass.
//
// Registering something to draw: RenderService (platform/render/RenderService.h) implements
// PaintHooks. A service or component adds a callback for a pass with an order:
//
//     auto& hooks = engine.service<eng::RenderService>();   // or findService<> when optional
//     hookId_ = hooks.addPaintHook(eng::RenderPass::Overlay, 100, [this](eng::Painter& p) {...});
//     ...
//     hooks.removePaintHook(hookId_);   // in onDestroy / the service's destructor
//
// Each frame: the world pass (cleared to the main camera's background; world renderers first,
// then World hooks by order), then the Overlay pass (hooks by order, lowest first).
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/render/LiquidField.h"

namespace eng {

/// An axis-aligned rectangle in pixels; (x, y) is its bottom-left corner.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    float left() const { return x; }
    float right() const { return x + w; }
    float bottom() const { return y; }
    float top() const { return y + h; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + w, y + h}; }
    glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    glm::vec2 size() const { return {w, h}; }
    bool contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    bool operator==(const RectF&) const = default;
    static RectF fromMinMax(glm::vec2 lo, glm::vec2 hi) {
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

/// A picture loaded once from a file (SVG or PNG) and shared; the backend owns the pixels.
/// A file that failed to load gives a texture with loaded() false, which draws as nothing.
class Texture {
  public:
    virtual ~Texture() = default;
    /// The picture's own size in pixels (an SVG's width and height), whatever resolution the
    /// backend rasterised it at for the current target.
    int width() const { return width_; }
    int height() const { return height_; }
    glm::vec2 size() const { return {float(width_), float(height_)}; }
    bool loaded() const { return width_ > 0 && height_ > 0; }
    /// The path it was asked for (as given to loadTexture).
    const std::string& path() const { return path_; }

  protected:
    Texture(std::string path, int w, int h) : width_(w), height_(h), path_(std::move(path)) {}
    int width_ = 0, height_ = 0;
    std::string path_;
};

/// How drawTexture places a picture.
struct TextureDraw {
    Color tint = Color::white();
    /// Counter-clockwise degrees, about the pivot.
    float rotationDeg = 0.0f;
    /// Pivot in the destination rectangle, 0..1 (0,0 = bottom left).
    glm::vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
};

enum class FillMethod { Horizontal, Vertical, Radial };

/// A partly shown picture (progress bars, ink meters, cooldown dials).
struct ImageFill {
    FillMethod method = FillMethod::Horizontal;
    /// 0..1 of the picture shown.
    float amount = 1.0f;
    /// Linear fills grow from the left / bottom; reversed, from the right / top.
    bool reversed = false;
    /// Radial: where the sweep starts (degrees counter-clockwise from +x; 90 = top) and its turn.
    float radialStartDeg = 90.0f;
    bool clockwise = true;
};

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
    /// Pixel height of the font (as TTF point size at 72 dpi).
    float sizePx = 32.0f;
    Color color = Color::black();
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    /// Wrap at the box width (word and CJK character breaks); otherwise one line per '\n'.
    bool wrap = true;
    /// A font file; empty is the default CJK font (fontconfig, or BRIMFUL_FONT).
    std::string fontFile;
};

/// Look of a polyline: width and colour run linearly from the first to the last point.
struct StrokeStyle {
    float widthStart = 4.0f;
    float widthEnd = 4.0f;
    Color colorStart = Color::black();
    Color colorEnd = Color::black();
    /// Round joins and caps (a finger stroke that looks like a pen line); otherwise butt ends.
    bool round = true;
    bool closed = false;
    bool operator==(const StrokeStyle&) const = default;
};

/// One circle of a disc batch (particles).
struct Disc {
    glm::vec2 center{0.0f};
    float radius = 1.0f;
    Color color = Color::white();
};

/// A corner of prebuilt triangles in screen pixels.
struct MeshVertex {
    glm::vec2 pos{0.0f};
    Color color = Color::white();
};

struct StrokeMesh;

class Painter {
  public:
    virtual ~Painter() = default;

    /// The render target in pixels.
    virtual glm::ivec2 targetSize() const = 0;

    virtual void clear(Color c) = 0;
    virtual void fillRect(const RectF& r, Color c) = 0;
    /// An outline of the given thickness inside r.
    virtual void strokeRect(const RectF& r, Color c, float thickness) = 0;
    virtual void fillRoundedRect(const RectF& r, float radius, Color c) = 0;
    /// Triangles given as consecutive vertex triples, one colour.
    virtual void fillTriangles(std::span<const glm::vec2> vertices, Color c) = 0;

    /// Consecutive draws of one picture (and of the disc picture) reach the driver as one batch;
    /// any other drawing ends the batch first, so the order drawn is the order called.
    virtual void drawTexture(const Texture& t, const RectF& dst, const TextureDraw& how = {}) = 0;
    virtual void drawTextureFilled(const Texture& t, const RectF& dst, Color tint,
                                   const ImageFill& fill) = 0;

    /// UTF-8 text laid out in box by the style's alignment; clipped to nothing outside it.
    virtual void drawText(const TextStyle& style, std::string_view utf8, const RectF& box) = 0;
    /// Size of the laid-out text; wrapWidth <= 0 means no wrapping.
    virtual glm::vec2 measureText(const TextStyle& style, std::string_view utf8,
                                  float wrapWidth = 0.0f) = 0;

    virtual void drawPolyline(std::span<const glm::vec2> points, const StrokeStyle& style) = 0;
    /// Many circles at once, from one cached disc picture.
    virtual void fillDiscs(std::span<const Disc> discs) = 0;
    /// Liquids drawn as one body each (metaballs, LiquidField.h): blobs in screen pixels, each
    /// shaded by its look. By default each blob is a plain disc of its look's body colour.
    virtual void drawLiquid(std::span<const LiquidBlob> blobs,
                            std::span<const LiquidLook, kLiquidLooks> looks);
    /// The same blobs, before the frame is begun: a painter that adds them up into a picture of
    /// its own does it here, so that drawLiquid later in the frame finds it made. Nothing by
    /// default.
    virtual void prepareLiquid(std::span<const LiquidBlob> /*blobs*/,
                               std::span<const LiquidLook, kLiquidLooks> /*looks*/) {}
    /// A stroke built once (StrokeMesh): its segments, then its round caps as discs. By
    /// default triangle by triangle, each in its first corner's colour, then fillDiscs.
    virtual void drawStroke(const StrokeMesh& mesh);

    /// Clip to r intersected with the current clip; pairs with popClip.
    virtual void pushClip(const RectF& r) = 0;
    virtual void popClip() = 0;
    /// Multiplies the alpha of everything drawn until the matching pop (UI fades).
    virtual void pushOpacity(float factor) = 0;
    virtual void popOpacity() = 0;

    /// A shared picture by path: relative paths are under the assets folder. Never null; a bad
    /// or missing file is logged (with its path) once and gives an unloaded texture.
    virtual std::shared_ptr<Texture> loadTexture(const std::string& path) = 0;
};

enum class RenderPass { World, Overlay };
using PaintHook = std::function<void(Painter&)>;

/// Where drawing callbacks are registered (RenderService implements it).
class PaintHooks {
  public:
    virtual ~PaintHooks() = default;
    /// Lower order draws first within the pass. Returns an id for removePaintHook.
    virtual int addPaintHook(RenderPass pass, int order, PaintHook hook) = 0;
    virtual void removePaintHook(int id) = 0;
    /// The painter of the current target (also usable outside a frame, e.g. to load textures
    /// or measure text).
    virtual Painter& painter() = 0;
};

}  // namespace eng
