/*
 * Turns a window rectangle into viewport edges and measures the distance between two 3D points.
 */
#include "app/views/int_quad.h"

#include <cmath>

#include "core/vl_rect.h"

IntQuad IntQuad::fromRect(const vlRect& rect) {
    return IntQuad(rect.left(), rect.right(), rect.bottom(), rect.top());
}

double distance3D(const Vector3& p, const Vector3& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    // A NaN sum fails this test too and gives 0.
    return squared > 0.0 ? std::sqrt(squared) : 0.0;
}
