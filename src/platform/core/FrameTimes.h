#pragma once
// Where one frame's time went, in milliseconds, recorded when a timing report is asked for.

namespace eng {

struct FrameTimes {
    double total = 0;
    double input = 0;     // input latch and the UI event system
    double messages = 0;  // host messages
    double fixedComponents = 0;
    double fixedServices = 0;  // physics steps and contact delivery
    int fixedSteps = 0;
    double starts = 0;
    double frameSteps = 0;  // frame and late-frame steps of components
    double scheduled = 0;   // delayed calls and routines
    double destroyAndLoad = 0;
    double frameEnd = 0;
    double render = 0;
};

}  // namespace eng
