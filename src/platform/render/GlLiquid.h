#pragma once
// The GPU path of the liquid layer on SDL's OpenGL renderer: the blobs are added up into a
// half-resolution render target (SDL, additive blending, one channel per look), then one pass of
// a small shader of our own cuts and shades that field straight onto the frame with the formulas
// of LiquidField.cpp. Private to the render module (SdlPainter uses it).
#include <SDL.h>

#include <cmath>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/LiquidField.h"

namespace eng {

class GlLiquid {
  public:
    /// Null (with the reason in why) when the renderer is not OpenGL or the shader cannot be
    /// built; the caller then draws the liquid in software.
    static std::unique_ptr<GlLiquid> make(SDL_Renderer* renderer, std::string& why);
    ~GlLiquid();

    /// Draws onto the renderer's current target (the frame), whose size in pixels is given.
    /// Anything SDL has queued is flushed first. False when it could not (nothing drawn).
    bool draw(std::span<const LiquidBlob> blobs, std::span<const LiquidLook, kLiquidLooks> looks,
              glm::ivec2 target);
    /// Adds the blobs up into the field before the frame is begun: on a software rasteriser,
    /// switching to the field's target in the middle of the frame makes it finish all the frame
    /// drawn so far and then wait for the field. draw() with the same blobs then uses it.
    void prepare(std::span<const LiquidBlob> blobs, std::span<const LiquidLook, kLiquidLooks> looks,
                 glm::ivec2 target);

    struct Gl;

  private:
    GlLiquid(SDL_Renderer* renderer, std::unique_ptr<Gl> gl);
    bool ensureTargets(glm::ivec2 fieldSize);
    struct Gathered {
        glm::vec2 lo{INFINITY}, hi{-INFINITY};
        bool used[kLiquidLooks] = {};
    };
    /// The blobs' quads into vertices_ and indices_, at the field's scale.
    Gathered gather(std::span<const LiquidBlob> blobs,
                    std::span<const LiquidLook, kLiquidLooks> looks, glm::ivec2 fieldSize);
    bool fillField();

    SDL_Renderer* r_;
    std::unique_ptr<Gl> gl_;
    SDL_Texture* blob_ = nullptr;
    SDL_Texture* field_ = nullptr;
    glm::ivec2 fieldSize_{0};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<unsigned char> tiles_;  // the cut's tiles some bump reaches, row by row
    std::vector<SDL_Vertex> prepared_;  // the quads the field holds since prepare(), if any
};

}  // namespace eng
