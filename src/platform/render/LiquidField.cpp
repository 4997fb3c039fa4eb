/*
 * Sums soft bumps into one half-resolution grid per look, then shades the pixels of the covered
 * box from bilinear reads of those grids. render() works in a fixed order: it bounds the usable
 * blobs, sizes the grids, adds the bumps, and only then calls at() and shadeLiquid() per pixel,
 * stacking the looks with liquidOver(). at() relies on the origin_ and size_ left by the last
 * render(). Painter::drawLiquid() uses none of this: it turns each blob into a separate disc, so
 * neighbours do not merge.
 */
#include "platform/render/LiquidField.h"

#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Anti-aliasing: field values this far either side of the surface are partly covered (about a
// pixel at the edge of a lone drop).
constexpr float kEdge = 0.08f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Clamped before the cast, since converting an out-of-range float to a byte is undefined; adding
// 0.5 rounds to nearest, so 0.5 gives 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

}  // namespace

Color shadeLiquid(const LiquidLook& look, float field, float above) {
    const float cover = clamp01((field - look.surface) / kEdge + 0.5f);
    Color c = look.body;
    if (cover > 0.0f) {
        // The floor keeps the division valid when rimDepth is at or below surface.
        const float rimSpan = std::max(1e-3f, look.rimDepth - look.surface);
        c = mix(look.rim, look.body, clamp01((field - look.surface) / rimSpan));
        if (look.coreDepth > 0.0f)
            c = mix(c, look.core, clamp01((field - look.coreDepth) / (0.5f * look.coreDepth)));
        // Lit where the liquid's surface lies just above: the tops of pools and drops.
        const float lit = 1.0f - clamp01((above - look.surface) / kEdge + 0.5f);
        c = mix(c, look.highlight.withAlpha(1.0f), lit * look.highlight.a);
        // Overwrites the alpha left by the mixes, so only the body's alpha and the coverage set
        // the opacity.
        c.a = look.body.a * cover;
    } else {
        c.a = 0.0f;
    }
    // The glow is laid underneath and stays at full strength inside the surface, so partly covered
    // edge pixels blend into it without a gap. Squaring g makes it fade softly outwards.
    if (look.glowFrom > 0.0f && look.glowFrom < look.surface) {
        const float g = clamp01((field - look.glowFrom) / (look.surface - look.glowFrom));
        c = liquidOver(c, look.glow.withAlpha(look.glow.a * g * g));
    }
    return c;
}

Color liquidOver(Color top, Color under) {
    const float a = top.a + under.a * (1.0f - top.a);
    // Colours are divided by the combined alpha to stay straight; two transparent inputs would
    // make that 0/0.
    if (a <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float k = under.a * (1.0f - top.a);
    return {(top.r * top.a + under.r * k) / a, (top.g * top.a + under.g * k) / a,
            (top.b * top.a + under.b * k) / a, a};
}

float LiquidField::at(int look, glm::vec2 screen) const {
    if (look < 0 || look >= kLiquidLooks || size_.x <= 0) return 0.0f;
    const std::vector<float>& f = field_[static_cast<std::size_t>(look)];
    // Inverse of the sample placement: screen x 3 gives 3 / 2 - 0.5 = 1, exactly on sample 1 when
    // the origin is 0.
    const float u = screen.x / kLiquidFieldScale - 0.5f - float(origin_.x);
    const float v = screen.y / kLiquidFieldScale - 0.5f - float(origin_.y);
    const int i0 = static_cast<int>(std::floor(u)), j0 = static_cast<int>(std::floor(v));
    const float fx = u - float(i0), fy = v - float(j0);
    auto sample = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= size_.x || j >= size_.y) return 0.0f;
        return f[static_cast<std::size_t>(j) * std::size_t(size_.x) + std::size_t(i)];
    };
    const float lo = sample(i0, j0) + (sample(i0 + 1, j0) - sample(i0, j0)) * fx;
    const float hi = sample(i0, j0 + 1) + (sample(i0 + 1, j0 + 1) - sample(i0, j0 + 1)) * fx;
    return lo + (hi - lo) * fy;
}

void LiquidField::render(std::span<const LiquidBlob> blobs,
                         std::span<const LiquidLook, kLiquidLooks> looks, glm::ivec2 target) {
    // Reset first, so that an early return leaves an empty picture and at() answers 0.
    box_ = glm::ivec4(0);
    size_ = glm::ivec2(0);
    pixels_.clear();
    float reach = 0.0f;
    for (const LiquidLook& l : looks)
        reach = std::max(reach, l.radius);
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    bool used[kLiquidLooks] = {};
    for (const LiquidBlob& b : blobs) {
        if (b.look < 0 || b.look >= kLiquidLooks || !std::isfinite(b.center.x) ||
            !std::isfinite(b.center.y))
            continue;
        lo = glm::min(lo, b.center);
        hi = glm::max(hi, b.center);
        used[b.look] = true;
    }
    // With no usable blob lo is still +infinity and hi -infinity, so the comparison fails.
    if (!(lo.x <= hi.x) || target.x <= 0 || target.y <= 0) return;
    const int s = kLiquidFieldScale;
    // Rounded up so an odd last pixel is covered: 5 pixels need 3 samples.
    const glm::ivec2 samples = (target + s - 1) / s;
    // Samples whose bumps can reach the picture, one more each side for the bilinear reads.
    const glm::ivec2 first =
        glm::clamp(glm::ivec2(glm::floor((lo - reach) / float(s))) - 1, glm::ivec2(0), samples);
    const glm::ivec2 last =
        glm::clamp(glm::ivec2(glm::ceil((hi + reach) / float(s))) + 1, glm::ivec2(0), samples);
    if (last.x <= first.x || last.y <= first.y) return;
    origin_ = first;
    size_ = last - first;
    const std::size_t n = std::size_t(size_.x) * std::size_t(size_.y);
    for (int k = 0; k < kLiquidLooks; ++k)
        field_[std::size_t(k)].assign(used[k] ? n : 0, 0.0f);

    for (const LiquidBlob& b : blobs) {
        // Must match the filter of the first pass, which set the bounds and decided which looks
        // got a grid.
        if (b.look < 0 || b.look >= kLiquidLooks || !std::isfinite(b.center.x) ||
            !std::isfinite(b.center.y))
            continue;
        const float r = looks[std::size_t(b.look)].radius;
        // Written as a negation so that a NaN radius is skipped too.
        if (!(r > 0.0f)) continue;
        std::vector<float>& f = field_[std::size_t(b.look)];
        // Sample (i, j) sits at screen ((i + 0.5) s, (j + 0.5) s).
        const int i0 = std::max(first.x, int(std::ceil((b.center.x - r) / float(s) - 0.5f)));
        const int i1 = std::min(last.x - 1, int(std::floor((b.center.x + r) / float(s) - 0.5f)));
        const int j0 = std::max(first.y, int(std::ceil((b.center.y - r) / float(s) - 0.5f)));
        const int j1 = std::min(last.y - 1, int(std::floor((b.center.y + r) / float(s) - 0.5f)));
        const float inv = 1.0f / (r * r);
        for (int j = j0; j <= j1; ++j) {
            const float dy = (float(j) + 0.5f) * float(s) - b.center.y;
            float* row = f.data() + std::size_t(j - first.y) * std::size_t(size_.x);
            for (int i = i0; i <= i1; ++i) {
                const float dx = (float(i) + 0.5f) * float(s) - b.center.x;
                // The bump is (1 - d²/r²)²: 1 at the centre, 0.5625 at half the radius, 0 at the
                // radius. Beyond it q is negative and squaring would raise the field again, hence
                // the skip.
                const float q = 1.0f - (dx * dx + dy * dy) * inv;
                if (q <= 0.0f) continue;
                float& v = row[i - first.x];
                v = std::min(kLiquidFieldMax, v + q * q);
            }
        }
    }

    // The picture: the screen pixels the samples cover, clipped to the target.
    const glm::ivec2 p0 = glm::max(first * s, glm::ivec2(0));
    // The last sample can cover pixels past an odd-sized target, so the box is cut there.
    const glm::ivec2 p1 = glm::min(last * s, target);
    box_ = {p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
    pixels_.assign(std::size_t(box_.z) * std::size_t(box_.w), Color32{0, 0, 0, 0});
    // Cheap cut-off before shading. A look without glow contributes surface - kEdge, 0.42 by
    // default, safely under the 0.46 where its coverage begins.
    float faintest = kLiquidFieldMax;
    for (const LiquidLook& l : looks)
        faintest = std::min(faintest, l.glowFrom > 0.0f ? l.glowFrom : l.surface - kEdge);
    for (int y = 0; y < box_.w; ++y)
        for (int x = 0; x < box_.z; ++x) {
            const glm::vec2 p(float(p0.x + x) + 0.5f, float(p0.y + y) + 0.5f);
            Color out{0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = 0; k < kLiquidLooks; ++k) {
                // A look without blobs has an empty grid that at() must not index.
                if (!used[k]) continue;
                const float f = at(k, p);
                if (f <= faintest) continue;
                const LiquidLook& l = looks[std::size_t(k)];
                // Each look goes over the earlier ones, so look 1 covers look 0.
                out =
                    liquidOver(shadeLiquid(l, f, at(k, p + glm::vec2(0.0f, l.highlightBand))), out);
            }
            if (out.a <= 0.0f) continue;
            pixels_[std::size_t(y) * std::size_t(box_.z) + std::size_t(x)] = {
                toByte(out.r), toByte(out.g), toByte(out.b), toByte(out.a)};
        }
}

// Solves (1 - d²/r²)² = surface for d: radius 19 and surface 0.5 give a disc of about 10.3 pixels.
// A surface above 1 is never reached by a lone blob, and the max turns that into radius 0 instead
// of NaN.
void Painter::drawLiquid(std::span<const LiquidBlob> blobs,
                         std::span<const LiquidLook, kLiquidLooks> looks) {
    std::vector<Disc> discs;
    for (const LiquidBlob& b : blobs) {
        if (b.look < 0 || b.look >= kLiquidLooks) continue;
        const LiquidLook& l = looks[std::size_t(b.look)];
        // Where a lone blob's field crosses the surface.
        const float r = l.radius * std::sqrt(std::max(0.0f, 1.0f - std::sqrt(l.surface)));
        discs.push_back({b.center, r, l.body});
    }
    fillDiscs(discs);
}

}  // namespace eng
