#pragma once
#include <string>

namespace eng {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

/// The screen the game draws on: pixels and orientation (from the window or --screen).
struct Screen {
    int width = 540;
    int height = 960;
    Orientation orientation = Orientation::Portrait;
    float dpi = 160.0f;
};

const char* orientationName(Orientation o);
bool parseOrientation(const std::string& text, Orientation& out);

}  // namespace eng
