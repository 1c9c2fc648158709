#include "anim/anim_version.h"

#include <cmath>

bool isAnimVersionTooNew(double version) {
    // Compared as doubles first, so that no huge number is truncated into an int.
    if (!(version < 6.0)) return true;
    if (version < 5.0) return false;
    const double major = std::trunc(version);
    return std::trunc((version - major) * 10.0) > 5.0;
}
