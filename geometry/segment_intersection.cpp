/*
 * Finds where the lines through two segments cross, as fractions ua along a and ub along b, and
 * accepts the point when both lie in 0..1.
 */
#include "geometry/segment_intersection.h"

bool intersectSegments(const Vector2& a0, const Vector2& a1, const Vector2& b0, const Vector2& b1,
                       Vector2& out) {
    // For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and na and nb are -4, so both fractions are 0.5 and
    // out is (1,1).
    const double d = (b1.y - b0.y) * (a1.x - a0.x) - (b1.x - b0.x) * (a1.y - a0.y);
    const double na = (b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x);
    const double nb = (a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x);
    if (d == 0.0) {
        if (na != 0.0 && nb != 0.0) return false;
        out = b1.x >= b0.x ? b0 : b1;
        return true;
    }
    const double ua = na / d;
    const double ub = nb / d;
    if (ua < 0.0 || ua > 1.0 || ub < 0.0 || ub > 1.0) return false;
    out = Vector2{a0.x + ua * (a1.x - a0.x), a0.y + ua * (a1.y - a0.y)};
    return true;
}
