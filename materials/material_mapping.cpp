/*
 * Turns a surface point, or the mesh's own texture coordinates, into the footprint at which a
 * texture is looked up, and translates mapping and tiling styles to and from names. loadProjection
 * copies an item's projection settings into a MappingRecord; mapCoordinates then projects, tiles
 * and transforms, leaving two ordered, finite corners in that record. The angle helpers give up
 * accuracy for speed. Apart from the arcsine table, built on first use and then only read, calls
 * share nothing, so each thread needs just its own record.
 */
#include "materials/material_mapping.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "materials/material_stack_item.h"
#include "scene/object_services.h"

namespace material_mapping_detail {

constexpr double kTwoPi = 6.2831854;
// Multiplied, the two rounded constants give about 0.9999997, which keeps an angle just short of a
// full turn below 1 in turnOf.
constexpr double kInverseTwoPi = 0.1591549;
constexpr double kQuarterPi = 0.785398175;
constexpr double kThreeQuarterPi = 2.356194525;

// A camera mapping divides by the depth: points closer to the eye than this map to (0, 0), as a
// point at depth 0 does, instead of throwing the coordinates towards infinity.
constexpr double kMinCameraDepth = 1e-9;

struct StyleName {
    int style;
    const char* name;
};

constexpr StyleName kMappingNames[] = {
    {1, "UV"},       {2, "UVP"},           {3, "Spherical"},     {4, "PlanarX"},
    {5, "PlanarY"},  {6, "PlanarZ"},       {7, "PlanarNX"},      {8, "PlanarNY"},
    {9, "PlanarNZ"}, {10, "CylindricalX"}, {11, "CylindricalY"}, {12, "CylindricalZ"},
    {13, "Cubic"},   {14, "Camera"},       {15, "Drawing"},
};

// Older files name the projected styles with a "Local" suffix.
constexpr StyleName kLocalMappingNames[] = {
    {3, "SphericalLocal"}, {4, "PlanarXLocal"},  {5, "PlanarYLocal"},  {6, "PlanarZLocal"},
    {7, "PlanarNXLocal"},  {8, "PlanarNYLocal"}, {9, "PlanarNZLocal"},
};

constexpr StyleName kTilingNames[] = {
    {kTilingNone, "None"},
    {kTilingRepeat, "Repeat"},
    {kTilingMirror, "Mirror"},
    {kTilingNoneClip, "NoneClip"},
};

// asin(i / 1000) for i = 0 to 1000.
const std::array<double, 1001>& arcsineTable() {
    // The last entry, asin(1), is the upper neighbour that interpolation needs between 0.999 and
    // 1.
    static const std::array<double, 1001> table = [] {
        std::array<double, 1001> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::asin(static_cast<double>(i) * 0.001);
        return values;
    }();
    return table;
}

// The angle of the two-vector (a, b) normalised, as a fraction of a turn in [0, 1).
double turnOf(double a, double b) {
    const double length = std::sqrt(a * a + b * b);
    // A zero vector is not divided; fastAtan2 answers a quarter turn for it, so the result is
    // about 0.25.
    if (length > 0.0) {
        a /= length;
        b /= length;
    }
    double angle = fastAtan2(b, a);
    if (angle < 0.0) angle += kTwoPi;
    return angle * kInverseTwoPi;
}

bool isFinite(double t) {
    return std::isfinite(t);
}

// Repeat counts of 0 and 1 leave a coordinate as it is.
bool scales(double count) {
    return count != 0.0 && count != 1.0;
}

// Reflects every other unit interval, so the texture runs back and forth.
double mirror(double t) {
    t = std::fabs(t);
    const double k = std::trunc(t);
    // An odd whole part runs backwards: 1.25 gives 1 - 0.25 = 0.75. An even one is kept, so 2.25
    // stays 2.25 and needs wrapUnit afterwards to become 0.25.
    if (std::fmod(k, 2.0) != 0.0) t = 1.0 - (t - k);
    return t;
}

}  // namespace material_mapping_detail

const char* mappingStyleName(int style) {
    for (const auto& entry : material_mapping_detail::kMappingNames) {
        if (entry.style == style) return entry.name;
    }
    return "UV";
}

// The suffixed names give the same numbers as the plain ones: PlanarXLocal and PlanarX are both 4.
// Since only the number is kept, mappingStyleName writes the plain name back. The name must not be
// null.
int mappingStyleFromName(const char* name) {
    for (const auto& entry : material_mapping_detail::kMappingNames) {
        if (std::strcmp(entry.name, name) == 0) return entry.style;
    }
    for (const auto& entry : material_mapping_detail::kLocalMappingNames) {
        if (std::strcmp(entry.name, name) == 0) return entry.style;
    }
    return kMappingUVP;
}

const char* tilingStyleName(int style) {
    for (const auto& entry : material_mapping_detail::kTilingNames) {
        if (entry.style == style) return entry.name;
    }
    return "Repeat";
}

int tilingStyleFromName(const char* name) {
    for (const auto& entry : material_mapping_detail::kTilingNames) {
        if (std::strcmp(entry.name, name) == 0) return entry.style;
    }
    return kTilingRepeat;
}

// Within each quarter turn the angle is taken as linear in the ratio r, which falls from 1 to -1.
// That is exact, up to rounding, at multiples of 45 degrees and off by up to about 0.07 radians
// between them. A negative y mirrors the result.
double fastAtan2(double y, double x) {
    using namespace material_mapping_detail;
    // The small addition keeps the division from being 0 / 0 when x and y are both 0.
    const double a = std::fabs(y) + 1e-10;
    double angle = 0.0;
    if (x >= 0.0) {
        const double r = (x - a) / (x + a);
        angle = kQuarterPi - kQuarterPi * r;
    } else {
        const double r = static_cast<float>((x + a) / (a - x));
        angle = kThreeQuarterPi - kQuarterPi * r;
    }
    return y < 0.0 ? -angle : angle;
}

double tableArcsine(double s) {
    const std::array<double, 1001>& table = material_mapping_detail::arcsineTable();
    const double magnitude = std::fabs(s);
    if (!(magnitude > 0.0)) return 0.0;  // 0, and NaN
    if (magnitude >= 1.0) return s < 0.0 ? -1.57079635 : 1.57079635;
    const auto i = static_cast<size_t>(magnitude * 1000.0);
    // Rounding can lift a magnitude just below 1 to index 1000, where table[i + 1] would lie past
    // the end.
    if (i >= 1000) return s < 0.0 ? -1.57079635 : 1.57079635;
    // The share of the way to the next entry: 0.2505 gives i = 250 and t of about 0.5, halfway
    // between asin(0.250) and asin(0.251).
    const double t = (magnitude - static_cast<double>(i) * 0.001) * 1000.0;
    const double value = table[i] + (table[i + 1] - table[i]) * t;
    return s < 0.0 ? -value : value;
}

void sphericalMapping(double x, double y, double z, double& u, double& v) {
    using namespace material_mapping_detail;
    if (y > 0.9999) {
        u = 0.0;
        v = 1.0;
        return;
    }
    if (-y > 0.9999) {
        u = 0.0;
        v = 0.0;
        return;
    }
    u = turnOf(-z, -x);
    v = (tableArcsine(y) + 1.5707963) * 0.3183098;
    if (v > 1.0) v = 1.0;
}

double wrapUnit(double t) {
    if (!std::isfinite(t)) return 0.0;
    if (t < 0.0) return t - std::floor(t);
    if (t > 1.0) {
        // Whole numbers above 1 end on 1; ceil(t) - 1 steps leave the same value the
        // step-by-step subtraction would, in one exact operation.
        const double steps = std::ceil(t) - 1.0;
        // 2.3 takes 2 steps and gives 0.3; 3 also takes 2 and gives 1. For values so large that
        // subtracting 1 is lost in rounding, r is 0 and the result is 1 as well.
        const double r = t - steps;
        return r > 0.0 ? r : 1.0;
    }
    return t;
}

double clampUnit(double t) {
    if (!std::isfinite(t)) return 0.0;
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

void MaterialStackItem::loadProjection(MappingRecord& record) const {
    record.spread = applySpread;
    record.width = applyWidth;
    record.height = applyHeight;
    // A width of 4 gives 0.25, so points from -2 to 2 span the texture once; a size of 0 leaves
    // the coordinate unscaled.
    record.sx = applyWidth != 0.0 ? 1.0 / applyWidth : 1.0;
    record.sy = applyHeight != 0.0 ? 1.0 / applyHeight : 1.0;
    record.centre = applyCenter;
    record.objectMatrix = applyObjectMatrix;
}

// True when mapCoordinates without wrapping would hand finite mesh coordinates back unchanged. The
// conditions follow the branches there, so a change to projection or tiling has to be made in
// both.
bool MaterialStackItem::keepsMeshCoordinates() const {
    using namespace material_mapping_detail;
    const bool projects = mappingStyle >= kMappingSpherical && mappingStyle <= kMappingDrawing;
    if (projects || hasTextureTransform()) return false;
    switch (tilingStyle) {
        case kTilingNone:
            return true;
        case kTilingRepeat:
        case kTilingMirror:
        case kTilingNoneClip:
            return !scales(tilingX) && !scales(tilingY);
        default:
            return false;
    }
}

// The order of the stages matters: project or take over the mesh corners, tile, apply the texture
// transform, zero what is not finite, order the corners. The record must already hold the
// projection settings and, for projected styles, the object point and normal.
void MaterialStackItem::mapCoordinates(MappingRecord& r, bool wrap) const {
    using namespace material_mapping_detail;
    const int style = mappingStyle;
    r.wa = 0.0;
    r.wb = 0.0;

    Vector3 p = r.objectPoint;
    if (style >= kMappingSpherical && style <= kMappingCamera && r.spread)
        p = Matrix4::transformPoint(r.objectMatrix, p);
    // Camera is left out because its centre field carries projection settings instead of a point.
    if (style >= kMappingSpherical && style <= kMappingCubic) p = Vector3::subtract(p, r.centre);
    const double x = p.x, y = p.y, z = p.z;
    const double sx = r.sx, sy = r.sy;

    // By style: the first corner, copied to the second for every projected style.
    bool projected = true;
    switch (style) {
        case kMappingSpherical: {
            const double length = std::sqrt(x * x + y * y + z * z);
            const double k = length > 0.0 ? 1.0 / length : 1.0;
            sphericalMapping(x * k, y * k, z * k, r.ua, r.va);
            break;
        }
        // The mirrored styles share the formulas of the plain ones; their u is negated further
        // down, after tiling.
        case kMappingPlanarX:
        case kMappingPlanarNX:
            r.ua = 0.5 - z * sx;
            r.va = y * sy + 0.5;
            break;
        case kMappingPlanarY:
        case kMappingPlanarNY:
            r.ua = x * sx + 0.5;
            r.va = 0.5 - z * sy;
            break;
        case kMappingPlanarZ:
        case kMappingPlanarNZ:
        case kMappingDrawing:
            r.ua = x * sx + 0.5;
            r.va = y * sy + 0.5;
            break;
        case kMappingCylindricalX:
            r.ua = turnOf(-z, -y);
            r.va = x * sy + 0.5;
            break;
        case kMappingCylindricalY:
            r.ua = turnOf(-z, -x);
            r.va = y * sy + 0.5;
            break;
        case kMappingCylindricalZ:
            r.ua = turnOf(-y, -x);
            r.va = z * sy + 0.5;
            break;
        // The largest component of the normal picks the planar projection, x winning ties over y
        // and y over z. A normal on the negative side negates u, or v for the y axis.
        case kMappingCubic: {
            const double ax = std::fabs(r.objectNormal.x);
            const double ay = std::fabs(r.objectNormal.y);
            const double az = std::fabs(r.objectNormal.z);
            if (ax >= ay && ax >= az) {
                r.ua = 0.5 - z * sx;
                r.va = y * sy + 0.5;
                if (r.objectNormal.x < 0.0) r.ua = -r.ua;
            } else if (ay >= ax && ay >= az) {
                r.ua = x * sx + 0.5;
                r.va = 0.5 - z * sy;
                if (r.objectNormal.y < 0.0) r.va = -r.va;
            } else {
                r.ua = x * sx + 0.5;
                r.va = y * sy + 0.5;
                if (r.objectNormal.z < 0.0) r.ua = -r.ua;
            }
            break;
        }
        case kMappingCamera: {
            // Here x is a factor on both coordinates, y the aspect applied to v, and z asks for
            // division by the depth when it is 1.
            const double k = r.centre.x;
            const double aspect = r.centre.y;
            // Written as a negation so that a NaN depth ends here too.
            if (!(std::fabs(z) >= kMinCameraDepth)) {
                r.ua = 0.0;
                r.va = 0.0;
            } else if (r.centre.z == 1.0) {
                // With k = 1, x = 1 and z = -4, u is 0.5 + 0.25 = 0.75.
                r.ua = 0.5 - k * x / z;
                r.va = 0.5 - (k * y / z) * aspect;
            } else {
                r.ua = k * x + 0.5;
                r.va = k * y * aspect + 0.5;
            }
            break;
        }
        default:
            projected = false;
            r.ua = r.meshA.x;
            r.va = r.meshA.y;
            r.wa = r.meshA.z;
            r.ub = r.meshB.x;
            r.vb = r.meshB.y;
            r.wb = r.meshB.z;
            break;
    }
    if (projected) {
        r.ub = r.ua;
        r.vb = r.va;
        r.wb = r.wa;
    }

    // Tiling.
    const auto scale = [&] {
        if (scales(tilingX)) {
            r.ua *= tilingX;
            r.ub *= tilingX;
        }
        if (scales(tilingY)) {
            r.va *= tilingY;
            r.vb *= tilingY;
        }
    };
    const auto clampAll = [&] {
        r.ua = clampUnit(r.ua);
        r.va = clampUnit(r.va);
        r.ub = clampUnit(r.ub);
        r.vb = clampUnit(r.vb);
    };
    const auto wrapAll = [&] {
        r.ua = wrapUnit(r.ua);
        r.va = wrapUnit(r.va);
        r.ub = wrapUnit(r.ub);
        r.vb = wrapUnit(r.vb);
    };
    switch (tilingStyle) {
        case kTilingNone:
            if (wrap) clampAll();
            break;
        case kTilingRepeat:
            scale();
            if (wrap) {
                // Without repeat counts a coordinate past the edge sticks to it, 1.3 giving 1;
                // with a count on either axis both axes wrap instead.
                if (!scales(tilingX) && !scales(tilingY)) clampAll();
                wrapAll();
            }
            break;
        case kTilingMirror:
            scale();
            if (wrap) {
                r.ua = mirror(r.ua);
                r.va = mirror(r.va);
                r.ub = mirror(r.ub);
                r.vb = mirror(r.vb);
                wrapAll();
            }
            break;
        case kTilingNoneClip:
            // Not wrapped even on request, so values outside 0 to 1 remain.
            scale();
            break;
        default:
            wrapAll();
            break;
    }

    // Texture transform; the mirrored planar styles flip u first.
    const bool flipped =
        style == kMappingPlanarNX || style == kMappingPlanarNY || style == kMappingPlanarNZ;
    // This runs after the wrap and nothing wraps again, so with a flip alone 0.3 comes out as
    // -0.3.
    if (flipped || hasTextureTransform()) {
        const Matrix4 m = flipped
                              ? Matrix4::multiply(Matrix4::scaling(-1.0, 1.0, 1.0), textureMatrix())
                              : textureMatrix();
        const Vector3 a = Matrix4::transformPoint(m, Vector3{r.ua, r.va, r.wa});
        const Vector3 b = Matrix4::transformPoint(m, Vector3{r.ub, r.vb, r.wb});
        r.ua = a.x;
        r.va = a.y;
        r.wa = a.z;
        r.ub = b.x;
        r.vb = b.y;
        r.wb = b.z;
    }

    // Coordinates that are not finite (huge projections, huge repeat counts) would poison every
    // lookup after them.
    for (double* t : {&r.ua, &r.va, &r.wa, &r.ub, &r.vb, &r.wb}) {
        if (!isFinite(*t)) *t = 0.0;
    }
    // A flip can reverse the corners. u and v are ordered separately, making the corners the low
    // and high ends of the footprint; wa and wb stay where they are.
    if (r.ub < r.ua) std::swap(r.ua, r.ub);
    if (r.vb < r.va) std::swap(r.va, r.vb);
}
