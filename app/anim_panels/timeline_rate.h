#pragma once

#include <algorithm>
#include <cmath>

// The scene's frame rate as the timeline computes with it: finite, at least one frame and at
// most a thousand frames a second, whatever a project file or a typed value holds, so no timer
// period, scroll limit or time scale divides by zero or overflows.
inline double usableFramesPerSecond(double fps) {
    if (!std::isfinite(fps) || fps < 1.0) return 1.0;
    return std::min(fps, 1000.0);
}

// Two seconds of frames at the rate, rounded: how far the time scrolls past the last used frame.
inline int twoSecondsOfFrames(double fps) {
    return static_cast<int>(std::trunc(2.0 * usableFramesPerSecond(fps) + 0.5));
}
