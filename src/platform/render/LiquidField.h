#pragma once
// A liquid drawn as one body (metaballs): each blob adds a soft bump to a field, and the field
// is cut at a threshold, so that blobs close together merge into one smooth surface. The shading
// reads the field only: a lighter rim just inside the surface, a highlight along the surfaces that
// face up, optionally a bright core where the liquid is deep and a glow around it.
//
// This is the software path (the headless target, and the window when its GPU path cannot run).
// The window's GPU path builds the same field at the same resolution and shades it with the same
// formulas (LiquidShading), so both targets show the same picture.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/Image.h"

namespace eng {

/// How many liquids one field holds (one channel each).
constexpr int kLiquidLooks = 2;
/// The field has one sample per this many screen pixels each way (the GPU path too).
constexpr int kLiquidFieldScale = 2;
/// Field values are kept up to this (an 8-bit render target cannot hold more).
constexpr float kLiquidFieldMax = 2.0f;

/// One blob: centre in screen pixels (origin bottom left, y up) and which look it takes.
struct LiquidBlob {
    glm::vec2 center{0.0f};
    int look = 0;
};

/// How one liquid looks. Field values: a lone blob peaks at 1 in its centre and falls to 0 at
/// `radius`; where blobs overlap their fields add up.
struct LiquidLook {
    /// Screen pixels from a blob's centre to where its bump ends.
    float radius = 19.0f;
    /// The surface: where the field crosses this value.
    float surface = 0.5f;
    /// The rim runs from `rim` colour at the surface to `body` colour at this field value.
    float rimDepth = 0.9f;
    /// Deeper than this (a pool, not a lone drop) the colour turns to `core`; 0 for none.
    float coreDepth = 0.0f;
    /// From this field value out to the surface a halo in `glow` colour; 0 for none.
    float glowFrom = 0.0f;
    /// Screen pixels under an upward-facing surface that are lit by the highlight.
    float highlightBand = 3.0f;
    Color body{0.239f, 0.663f, 0.988f, 1.0f};
    Color rim{0.565f, 0.835f, 1.0f, 1.0f};
    /// Its alpha is how strongly the highlight shows.
    Color highlight{1.0f, 1.0f, 1.0f, 0.7f};
    Color core{1.0f, 0.557f, 0.235f, 1.0f};
    Color glow{1.0f, 0.557f, 0.235f, 0.35f};
};

/// The colour of one pixel from the field samples of one look there: `field` at the pixel and
/// `above` highlightBand pixels higher. Straight (not premultiplied) alpha.
Color shadeLiquid(const LiquidLook& look, float field, float above);
/// `top` over `under`, straight alpha.
Color liquidOver(Color top, Color under);

class LiquidField {
  public:
    /// Builds the field of the blobs for a target of the given size (blobs of a look outside
    /// 0..kLiquidLooks-1 are left out) and shades it: afterwards pixels() holds the picture of
    /// the box() part of the target, straight alpha, transparent where there is no liquid.
    void render(std::span<const LiquidBlob> blobs, std::span<const LiquidLook, kLiquidLooks> looks,
                glm::ivec2 target);

    /// Screen pixels covered by pixels(): x, y of the bottom-left corner, then width, height.
    /// Empty (zero size) when no blob reaches the target.
    const glm::ivec4& box() const { return box_; }
    /// Rows from the bottom up, box().z by box().w.
    const std::vector<Color32>& pixels() const { return pixels_; }

    /// The field of a look at a screen point (bilinear between samples, as a GPU samples it).
    float at(int look, glm::vec2 screen) const;

  private:
    glm::ivec4 box_{0};
    glm::ivec2 origin_{0};  // field sample (0, 0) sits at the centre of this screen block
    glm::ivec2 size_{0};    // field samples each way
    std::array<std::vector<float>, kLiquidLooks> field_;
    std::vector<Color32> pixels_;
};

}  // namespace eng
