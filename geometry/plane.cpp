#include "geometry/plane.h"

#include <cmath>

namespace plane {

// Ends closer than this to the plane count as on it.
constexpr double kOnPlane = 0.0001;

double valueAt(const Plane& plane, const float (&p)[3]) {
    return plane.a * p[0] + plane.b * p[1] + plane.c * p[2] + plane.d;
}

}  // namespace plane

int Plane::set(const Vector3& normal, double distance) {
    const double len = normal.length();
    // A non-finite length would leave NaN in the plane; treat it as no plane.
    if (len == 0.0 || !std::isfinite(len)) {
        *this = Plane{};
        return -1;
    }
    a = normal.x / len;
    b = normal.y / len;
    c = normal.z / len;
    d = distance / len;
    return 0;
}

int Plane::set(double na, double nb, double nc, double nd) {
    return set(Vector3{na, nb, nc}, nd);
}

int planeFromPoints(Plane& plane, const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const Vector3 n = Vector3::cross(p1 - p0, p2 - p0).normalized();
    if (plane.set(n, 0.0) != 0) return -1;
    plane.d = -(plane.a * p0.x + plane.b * p0.y + plane.c * p0.z);
    return 0;
}

int planeOfPoints(Plane& plane, const DynArray<Vector3>& points) {
    const int count = points.count();
    if (count < 3) {
        plane = Plane{};
        return -1;
    }
    // Newell's sums: twice the projected areas, robust for non-planar and
    // non-convex polygons.
    Vector3 n;
    Vector3 prev = points[count - 1];
    for (int i = 0; i < count; ++i) {
        const Vector3& cur = points[i];
        n.x += (prev.y - cur.y) * (prev.z + cur.z);
        n.y += (prev.z - cur.z) * (prev.x + cur.x);
        n.z += (prev.x - cur.x) * (prev.y + cur.y);
        prev = cur;
    }
    if (plane.set(n, 0.0) != 0) return -1;
    // Through the mean of the points, so that every point is weighed alike.
    const Vector3 unit{plane.a, plane.b, plane.c};
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += Vector3::dot(unit, points[i]);
    plane.d = -sum / count;
    return 0;
}

bool intersectSegmentPlane(const Plane& plane, const float (&a)[3], const float (&b)[3],
                           float (&point)[3], float& t, uint8_t& aFront, uint8_t& aOnPlane,
                           uint8_t& bOnPlane) {
    const double da = plane::valueAt(plane, a);
    const double db = plane::valueAt(plane, b);
    aOnPlane = 0;
    bOnPlane = 0;
    aFront = da >= 0.0 ? 1 : 0;
    if (std::fabs(da) < plane::kOnPlane) {
        // The start on the plane: front means the rest of the segment is behind.
        aOnPlane = 1;
        aFront = db <= 0.0 ? 1 : 0;
        t = 0.0f;
        for (int k = 0; k < 3; ++k)
            point[k] = a[k];
        bOnPlane = std::fabs(db) < plane::kOnPlane ? 1 : 0;
        return true;
    }
    if (std::fabs(db) < plane::kOnPlane) {
        // Left to the next segment, which starts here.
        bOnPlane = 1;
        t = 1.0f;
        for (int k = 0; k < 3; ++k)
            point[k] = b[k];
        return false;
    }
    t = static_cast<float>(da / (da - db));
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    for (int k = 0; k < 3; ++k)
        point[k] = a[k] + t * (b[k] - a[k]);
    return true;
}
