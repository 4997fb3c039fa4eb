/*
 * Converts orientations to text and back; parseOrientation compares against orientationName, so
 * both directions share one set of spellings.
 */
#include "platform/core/Screen.h"

namespace eng {

const char* orientationName(Orientation o) {
    switch (o) {
        case Orientation::Portrait:
            return "portrait";
        case Orientation::PortraitUpsideDown:
            return "portrait-upside-down";
        case Orientation::LandscapeLeft:
            return "landscape-left";
        case Orientation::LandscapeRight:
            return "landscape-right";
    }
    // Reached only by a value outside the four cases, such as a cast integer.
    return "portrait";
}

bool parseOrientation(const std::string& text, Orientation& out) {
    for (Orientation o : {Orientation::Portrait, Orientation::PortraitUpsideDown,
                          Orientation::LandscapeLeft, Orientation::LandscapeRight})
        if (text == orientationName(o)) {
            out = o;
            return true;
        }
    // The match is exact, so "Portrait" fails and out keeps its old value.
    return false;
}

}  // namespace eng
