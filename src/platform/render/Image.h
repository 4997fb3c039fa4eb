#pragma once
// A picture read back from a render target, for screenshots and picture tests.
#include <filesystem>
#include <vector>

#include "platform/core/Color.h"

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    /// Rows from the bottom up, so at(x, y) uses the engine's screen convention.
    std::vector<Color32> pixels;

    bool empty() const { return pixels.empty(); }
    Color32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// Writes a PNG; false (and a message in error) when it cannot.
bool savePng(const Image& image, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace eng
