#include "geometry/outline_flattener.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math_constants.h"
#include "geometry/corner_modifier.h"

namespace outline_flattener_detail {

// Room the gathering lists start with.
constexpr int kContourRoom = 512;
constexpr int kCurveRoom = 64;
// A closed curve whose ends lie farther apart than this gets its first point again at the end.
constexpr double kCloseGap = 0.01;
// Adaptive refinement stops adding samples to one curve beyond this many.
constexpr int kMaxBezierSamples = 1 << 16;

// Quarter turn counter-clockwise, not normalised.
Vector2 perpendicular(const Vector2& d) {
    return {-d.y, d.x};
}

// Too few points to give any geometry.
bool isDegenerate(const Curve2& curve) {
    const int n = curve.pointCount();
    return curve.type == Curve2::Bezier ? n < 4 : n < 2;
}

double clampTolerance(double tolerance) {
    return tolerance > kMinFlattenTolerance ? tolerance : kMinFlattenTolerance;
}

// Distance of p from the line through a and b; a near-zero chord stands for a vertical line.
double distanceFromLine(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 d = b - a;
    const Vector2 m = Vector2::dot(d, d) <= 1e-5 ? Vector2{1, 0} : perpendicular(d).normalized();
    return std::fabs(Vector2::dot(m, p) - Vector2::dot(m, a));
}

// Degrees between two normals, each made unit first (a zero vector stays zero).
double angleBetween(const Vector2& a, const Vector2& b) {
    const double c = std::clamp(Vector2::dot(a.normalized(), b.normalized()), -1.0, 1.0);
    return std::acos(c) * 180.0 / kDegreePi;
}

// Repeats the first point when a closed curve's samples do not come back to it.
void closeIfNeeded(const Curve2& curve, DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    if (!curve.hasFlag(Curve2::closed) || points.count() == 0) return;
    if (distance2D(points[0], points[points.count() - 1]) > kCloseGap) {
        const Vector2 p = points[0];
        const Vector2 n = normals[0];
        points.append(p);
        normals.append(n);
    }
}

// The Linear closing edge from the last point back to the first, when the ends are apart.
void closeLinearIfNeeded(const Curve2& curve, DynArray<Vector2>& points,
                         DynArray<Vector2>& normals) {
    const int n = curve.pointCount();
    if (!curve.hasFlag(Curve2::closed) || n < 1) return;
    const Vector2 first = curve.point(0)->position();
    const Vector2 last = curve.point(n - 1)->position();
    if (distance2D(first, last) > kCloseGap) {
        points.append(first);
        normals.append(perpendicular(first - last));
    }
}

// One sample of a Bezier curve; the normal stays (0, 0) where the curve gives none.
void sample(const Curve2& curve, double t, Vector2& point, Vector2& normal) {
    normal = {};
    point = curve.evaluate(t, &normal);
}

// Texture u of every point: 1 at the first, falling by arc length to 0 at the last. Points that all
// coincide fall evenly by index instead.
void texU(const DynArray<Vector2>& points, int n, DynArray<double>& u) {
    u.setCount(n);
    if (n == 0) return;
    double total = 0.0;
    for (int i = 1; i < n; ++i)
        total += distance2D(points[i - 1], points[i]);
    double s = 0.0;
    u[0] = 1.0;
    for (int i = 1; i < n; ++i) {
        s += distance2D(points[i - 1], points[i]);
        u[i] = total > 0.0 ? 1.0 - s / total : 1.0 - static_cast<double>(i) / (n - 1);
    }
}

// Writes the first n gathered points as one contour.
int emitContour(Geo2Interface* store, const DynArray<Vector2>& points,
                const DynArray<Vector2>& normals, int n, int type, int shapeNumber) {
    DynArray<int32_t> pointIdx(n, 16);
    DynArray<int32_t> normalIdx(n, 16);
    DynArray<int32_t> texIdx(n, 16);
    for (int i = 0; i < n; ++i) {
        pointIdx.append(store->addPoint(points[i]));
        normalIdx.append(store->addNormal(normals[i]));
    }
    DynArray<double> u;
    texU(points, n, u);
    for (int i = 0; i < n; ++i)
        texIdx.append(store->addTexCoord({u[i], 0.0}));
    const int index = store->addContour(type, shapeNumber, n, pointIdx.data(), n, normalIdx.data(),
                                        n, texIdx.data());
    return index < 0 ? -1 : 0;
}

// One curve of a shape into its own lists, as the shape's mode asks. -1 for an unknown type.
int flattenShapeCurve(const Curve2& curve, bool fixed, double tolerance, int stepCount,
                      DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    switch (curve.type) {
        case Curve2::Linear:
            return fixed ? flattenLinearFixed(curve, stepCount, points, normals, true)
                         : flattenLinear(curve, points, normals);
        case Curve2::Bezier:
            return fixed ? flattenBezierFixed(curve, stepCount, points, normals)
                         : flattenBezier(curve, tolerance, points, normals);
        case Curve2::Empty:
            points.setCount(0);
            normals.setCount(0);
            return 0;
        default:
            return -1;
    }
}

struct ShapeRequest {
    bool fixed = false;
    double tolerance = 1.0;
    int stepCount = 1;
    double shadingAngle = 0.0;
    bool keepJointPoints = false;
};

int flattenShape(CompositeCurve2& shape, bool useDerivedCurves, const ShapeRequest& request,
                 int shapeIndex, Geo2Interface* store) {
    if (!store) return -1;
    const DynArray<Curve2>& curves = shape.curvesInEffect(useDerivedCurves);
    const int curveCount = curves.count();
    DynArray<Vector2> contourPoints(kContourRoom, kContourRoom);
    DynArray<Vector2> contourNormals(kContourRoom, kContourRoom);
    DynArray<Vector2> curvePoints(kCurveRoom, kCurveRoom);
    DynArray<Vector2> curveNormals(kCurveRoom, kCurveRoom);
    const int shapeNumber = shapeIndex + 1;

    for (int c = 0; c < curveCount; ++c) {
        const Curve2& curve = curves[c];
        if (flattenShapeCurve(curve, request.fixed, request.tolerance, request.stepCount,
                              curvePoints, curveNormals) != 0) {
            return -1;
        }
        const int got = std::min(curvePoints.count(), curveNormals.count());
        if (got == 0) continue;

        // Joint with the contour gathered so far: a smooth one shares its point.
        int first = 0;
        if (contourPoints.count() > 0) {
            const Vector2 lastNormal = contourNormals[contourNormals.count() - 1];
            if (angleBetween(lastNormal, curveNormals[0]) < request.shadingAngle) {
                if (request.fixed && request.keepJointPoints) {
                    curveNormals[0] = lastNormal;
                } else {
                    first = 1;
                }
            }
        }
        for (int i = first; i < got; ++i) {
            contourPoints.append(curvePoints[i]);
            contourNormals.append(curveNormals[i]);
        }

        // Does the contour end with this curve?
        int type = -1;
        if (curve.hasFlag(Curve2::closed)) {
            type = Geo2Interface::kClosed;
        } else if (!curve.hasFlag(Curve2::attachedTail) || c == curveCount - 1 ||
                   (c == curveCount - 2 && isDegenerate(curves[c + 1]))) {
            type = shape.isClosed() ? Geo2Interface::kClosed : Geo2Interface::kOpen;
        }
        if (type < 0) continue;

        int n = contourPoints.count();
        // Fixed steps treat the closing seam of a closed contour like a joint.
        if (request.fixed && type == Geo2Interface::kClosed && n >= 2 &&
            angleBetween(contourNormals[n - 1], contourNormals[0]) < request.shadingAngle) {
            if (request.keepJointPoints) {
                contourNormals[n - 1] = contourNormals[0];
            } else {
                --n;
            }
        }
        if (emitContour(store, contourPoints, contourNormals, n, type, shapeNumber) != 0) {
            return -1;
        }
        contourPoints.setCount(0);
        contourNormals.setCount(0);
    }
    return 0;
}

int flattenShapes(DynArray<CompositeCurve2>& shapes, bool outlinePointModification,
                  bool outlineMirror, bool applyPointModification, bool applyMirror,
                  const ShapeRequest& request, Geo2Interface* store) {
    if (!store) return -1;
    if (applyPointModification && outlinePointModification) {
        ::applyPointModification(shapes, outlinePointModification);
    }
    if (applyMirror && outlineMirror) {
        ::applyMirror(shapes, outlineMirror, outlinePointModification);
    }
    for (int i = 0; i < shapes.count(); ++i) {
        const int result = flattenShape(shapes[i], applyPointModification, request, i, store);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace outline_flattener_detail

int flatten(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
            DynArray<Vector2>& normals) {
    switch (curve.type) {
        case Curve2::Linear:
            return flattenLinear(curve, points, normals);
        case Curve2::Bezier:
            return flattenBezier(curve, tolerance, points, normals);
        case Curve2::Empty:
            return 0;
        default:
            return -1;
    }
}

int flattenFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                 DynArray<Vector2>& normals) {
    switch (curve.type) {
        case Curve2::Linear:
            return flattenLinearFixed(curve, stepCount, points, normals, true);
        case Curve2::Bezier:
            return flattenBezierFixed(curve, stepCount, points, normals);
        case Curve2::Empty:
            return 0;
        default:
            return -1;
    }
}

int flattenBezier(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
                  DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    if (outline_flattener_detail::isDegenerate(curve)) return 0;
    const double tol = outline_flattener_detail::clampTolerance(tolerance);
    const int n = curve.pointCount();
    DynArray<double> ts(outline_flattener_detail::kCurveRoom, outline_flattener_detail::kCurveRoom);

    // Samples at the control points' parameters; a middle sample close to the chord of its
    // neighbours is dropped at once.
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        Vector2 p, nrm;
        outline_flattener_detail::sample(curve, t, p, nrm);
        points.append(p);
        normals.append(nrm);
        ts.append(t);
        const int c = points.count();
        if (c > 2 && outline_flattener_detail::distanceFromLine(points[c - 2], points[c - 3],
                                                                points[c - 1]) < tol) {
            points[c - 2] = points[c - 1];
            normals[c - 2] = normals[c - 1];
            ts[c - 2] = ts[c - 1];
            points.setCount(c - 1);
            normals.setCount(c - 1);
            ts.setCount(c - 1);
        }
    }

    // Refinement: halve the parameter step on both sides of every sample that strays from the chord
    // of its neighbours, until none does.
    DynArray<uint8_t> marked;
    DynArray<Vector2> nextPoints, nextNormals;
    DynArray<double> nextTs;
    for (;;) {
        const int c = points.count();
        marked.setCount(c);
        bool any = false;
        for (int j = 0; j < c; ++j) {
            const bool m = j >= 1 && j <= c - 2 &&
                           outline_flattener_detail::distanceFromLine(points[j], points[j - 1],
                                                                      points[j + 1]) > tol;
            marked[j] = m ? 1 : 0;
            any = any || m;
        }
        if (!any) break;
        nextPoints.setCount(0);
        nextNormals.setCount(0);
        nextTs.setCount(0);
        nextPoints.append(points[0]);
        nextNormals.append(normals[0]);
        nextTs.append(ts[0]);
        int inserted = 0;
        for (int k = 1; k < c; ++k) {
            const double mid = (ts[k - 1] + ts[k]) * 0.5;
            // Parameters that no longer split (rounding) or a runaway curve end the refinement.
            if ((marked[k - 1] || marked[k]) && mid > ts[k - 1] && mid < ts[k] &&
                c + inserted < outline_flattener_detail::kMaxBezierSamples) {
                Vector2 p, nrm;
                outline_flattener_detail::sample(curve, mid, p, nrm);
                nextPoints.append(p);
                nextNormals.append(nrm);
                nextTs.append(mid);
                ++inserted;
            }
            nextPoints.append(points[k]);
            nextNormals.append(normals[k]);
            nextTs.append(ts[k]);
        }
        std::swap(points, nextPoints);
        std::swap(normals, nextNormals);
        std::swap(ts, nextTs);
        if (inserted == 0) break;
    }
    outline_flattener_detail::closeIfNeeded(curve, points, normals);
    return 0;
}

int flattenLinear(const Curve2& curve, DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    if (outline_flattener_detail::isDegenerate(curve)) return 0;
    const int n = curve.pointCount();
    for (int k = 0; k < n; ++k) {
        const Vector2 p = curve.point(k)->position();
        if (k > 0) {
            points.append(p);
            normals.append(
                outline_flattener_detail::perpendicular(p - curve.point(k - 1)->position()));
        }
        if (k < n - 1) {
            points.append(p);
            normals.append(
                outline_flattener_detail::perpendicular(curve.point(k + 1)->position() - p));
        }
    }
    outline_flattener_detail::closeLinearIfNeeded(curve, points, normals);
    return 0;
}

int flattenBezierFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                       DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    if (outline_flattener_detail::isDegenerate(curve)) return 0;
    const int m = std::max(2, std::min(stepCount, kMaxFlattenSteps) + 1);
    for (int i = 0; i < m; ++i) {
        Vector2 p, nrm;
        outline_flattener_detail::sample(curve, static_cast<double>(i) / (m - 1), p, nrm);
        points.append(p);
        normals.append(nrm);
    }
    outline_flattener_detail::closeIfNeeded(curve, points, normals);
    return 0;
}

int flattenLinearFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                       DynArray<Vector2>& normals, bool subdivide) {
    if (!subdivide) return flattenLinear(curve, points, normals);
    points.setCount(0);
    normals.setCount(0);
    const int n = curve.pointCount();
    if (n < 2) return 0;
    const int steps = std::clamp(stepCount, 1, kMaxFlattenSteps);
    const double inv = 1.0 / steps;
    for (int k = 0; k + 1 < n; ++k) {
        const Vector2 pk = curve.point(k)->position();
        const Vector2 d = curve.point(k + 1)->position() - pk;
        Vector2 a = pk;
        Vector2 normal;
        for (int j = 0; j < steps; ++j) {
            const Vector2 b = pk + d * (static_cast<double>(j + 1) * inv);
            normal = outline_flattener_detail::perpendicular(b - a);
            points.append(a);
            normals.append(normal);
            a = b;
        }
        points.append(a);
        normals.append(normal);
    }
    outline_flattener_detail::closeLinearIfNeeded(curve, points, normals);
    return 0;
}

int flatten(CompositeCurve2& shape, bool useDerivedCurves, double tolerance, double shadingAngle,
            int shapeIndex, Geo2Interface* store) {
    outline_flattener_detail::ShapeRequest request;
    request.tolerance = tolerance;
    request.shadingAngle = shadingAngle;
    return outline_flattener_detail::flattenShape(shape, useDerivedCurves, request, shapeIndex,
                                                  store);
}

int flattenFixed(CompositeCurve2& shape, bool useDerivedCurves, int stepCount, double shadingAngle,
                 bool keepJointPoints, int shapeIndex, Geo2Interface* store) {
    outline_flattener_detail::ShapeRequest request;
    request.fixed = true;
    request.stepCount = stepCount;
    request.shadingAngle = shadingAngle;
    request.keepJointPoints = keepJointPoints;
    return outline_flattener_detail::flattenShape(shape, useDerivedCurves, request, shapeIndex,
                                                  store);
}

int flattenOutline(DynArray<CompositeCurve2>& shapes, bool outlinePointModification,
                   bool outlineMirror, bool applyPointModification, bool applyMirror,
                   double tolerance, double shadingAngle, Geo2Interface* store) {
    outline_flattener_detail::ShapeRequest request;
    request.tolerance = tolerance;
    request.shadingAngle = shadingAngle;
    return outline_flattener_detail::flattenShapes(shapes, outlinePointModification, outlineMirror,
                                                   applyPointModification, applyMirror, request,
                                                   store);
}

int flattenOutlineFixed(DynArray<CompositeCurve2>& shapes, bool outlinePointModification,
                        bool outlineMirror, bool applyPointModification, bool applyMirror,
                        int stepCount, double shadingAngle, bool keepJointPoints,
                        Geo2Interface* store) {
    outline_flattener_detail::ShapeRequest request;
    request.fixed = true;
    request.stepCount = stepCount;
    request.shadingAngle = shadingAngle;
    request.keepJointPoints = keepJointPoints;
    return outline_flattener_detail::flattenShapes(shapes, outlinePointModification, outlineMirror,
                                                   applyPointModification, applyMirror, request,
                                                   store);
}
