#pragma once
// Picture features for render tests: how much of a region is near a colour.
#include <cstdlib>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "support/QuietEngine.h"

namespace eng::test {

inline Color32 hex(unsigned rgb) {
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

inline bool near(Color32 a, Color32 b, int tol = 40) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

/// Fraction (0..1) of the pixels of r (screen pixels, bottom-left origin) near colour c.
inline float share(const Image& img, RectF r, Color32 c, int tol = 40) {
    int x0 = std::max(0, int(r.x)), y0 = std::max(0, int(r.y));
    int x1 = std::min(img.width, int(r.right())), y1 = std::min(img.height, int(r.top()));
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            hit += near(img.at(x, y), c, tol);
    return all ? float(hit) / float(all) : 0.0f;
}

inline EngineConfig fixtureConfig() {
    return ::test::quietConfig(
        {.assetsDir = std::filesystem::path(BRIMFUL_TEST_SCENES) / "render",
         .dataDir = std::filesystem::temp_directory_path() / "brimful-render-tests"});
}

}  // namespace eng::test
