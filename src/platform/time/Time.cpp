/*
 * Stores clock settings and reports each actual change through onChange, if one is set.
 */
#include "platform/time/Time.h"

namespace eng {

void Time::setTimeScale(float s) {
    // Clamped before the comparison, so passing -1 while the scale is 0 reports nothing.
    if (s < 0.0f) s = 0.0f;
    if (s == timeScale_) return;
    timeScale_ = s;
    if (onChange) onChange("timeScale", s);
}

void Time::setTargetFrameRate(int fps) {
    if (fps == targetFrameRate_) return;
    targetFrameRate_ = fps;
    if (onChange) onChange("targetFrameRate", fps);
}

void Time::setVSyncCount(int n) {
    if (n == vSyncCount_) return;
    vSyncCount_ = n;
    if (onChange) onChange("vSyncCount", n);
}

}  // namespace eng
