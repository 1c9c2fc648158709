#include "objects/outline_parameters.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/wrapping_int.h"
#include "geometry/bearings.h"
#include "geometry/segment_intersection.h"

namespace outline_parameters_detail {

// Edges shorter than this keep their direction unnormalised when bisecting.
constexpr double kShortEdge = 0.001;
// Length of the sector boundary segment drawn from the centre.
constexpr double kBoundaryReach = 10000.0;
// Edges shorter than this are never split by a boundary.
constexpr double kMinSplitEdge = 0.0001;
// Crossings this close (in edge parameter) to an edge's end insert nothing.
constexpr double kEndParam = 0.001;
// A point lies on a boundary when its bearing is this close (degrees).
constexpr double kOnBoundary = 0.001;
// Bearings closer than this to the first point's do not show the outline's
// direction.
constexpr double kDirectionSpread = 10.0;

// Degrees between two bearings the short way round, so 359.9999 sits on the
// boundary at 0.
double bearingGap(double a, double b) {
    return std::fabs(turnBetween(b, a));
}

Vector3 lerp3(const Vector3& a, const Vector3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The five parallel arrays handled as one.
struct Rows {
    DynArray<Vector2>& points;
    DynArray<Vector2>& offsetPoints;
    DynArray<double>& params;
    DynArray<Vector3>& normals;
    DynArray<Vector3>& tangents;

    bool consistent() const {
        const int n = points.count();
        return offsetPoints.count() == n && params.count() == n && normals.count() == n &&
               tangents.count() == n;
    }
    void setCount(int n) {
        points.setCount(n);
        offsetPoints.setCount(n);
        params.setCount(n);
        normals.setCount(n);
        tangents.setCount(n);
    }
    void removeAt(int r) {
        points.removeAt(r);
        offsetPoints.removeAt(r);
        params.removeAt(r);
        normals.removeAt(r);
        tangents.removeAt(r);
    }
    void insertAfter(int k, const Vector2& p, const Vector2& o, double t, const Vector3& nrm,
                     const Vector3& tan) {
        points.insertAfter(p, k);
        offsetPoints.insertAfter(o, k);
        params.insertAfter(t, k);
        normals.insertAfter(nrm, k);
        tangents.insertAfter(tan, k);
    }
    void appendFrom(const Rows& from, int i) {
        points.append(from.points[i]);
        offsetPoints.append(from.offsetPoints[i]);
        params.append(from.params[i]);
        normals.append(from.normals[i]);
        tangents.append(from.tangents[i]);
    }
};

template <typename T>
void reverse(DynArray<T>& a) {
    for (int i = 0, j = a.count() - 1; i < j; ++i, --j) {
        const T keep = a[i];
        a[i] = a[j];
        a[j] = keep;
    }
}

}  // namespace outline_parameters_detail

int outlineArcParameters(const DynArray<Vector2>& points, DynArray<double>& params, bool closed,
                         double* totalOut) {
    const int n = points.count();
    params.setCount(n);
    double total = 0.0;
    if (n > 0) params[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        const double len = (points[i] - points[i - 1]).length();
        params[i] = params[i - 1] + len;
        total += len;
    }
    if (closed && n > 0) total += (points[0] - points[n - 1]).length();
    if (totalOut) *totalOut = total;
    // Also refuses a NaN length, which would spread through every parameter.
    if (!(total > 0.0)) return -1;
    const double scale = 1.0 / total;
    for (int i = 1; i < n; ++i)
        params[i] *= scale;
    return 0;
}

void outlineVertexNormals(const DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    using outline_parameters_detail::kShortEdge;
    const int n = points.count();
    normals.setCount(n);
    for (int i = 0; i < n; ++i) {
        Vector2 e1 = points[i] - points[wrapIndex(i - 1, n)];
        Vector2 e2 = points[wrapIndex(i + 1, n)] - points[i];
        if (e1.length() > kShortEdge) e1 = e1.normalized();
        if (e2.length() > kShortEdge) e2 = e2.normalized();
        const Vector2 s = (e1 + e2).normalized();
        normals[i] = {s.y, -s.x};
    }
}

int insertAngleCrossing(double angle, const Vector2& centre, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents) {
    using outline_parameters_detail::kBoundaryReach;
    using outline_parameters_detail::kEndParam;
    using outline_parameters_detail::kMinSplitEdge;
    using outline_parameters_detail::lerp3;
    using outline_parameters_detail::Rows;
    Rows rows{points, offsetPoints, params, normals, tangents};
    if (!rows.consistent()) return 0;
    const int n = points.count();
    const double rad = angle * std::numbers::pi / 180.0;
    const Vector2 far = centre + Vector2{std::sin(rad), std::cos(rad)} * kBoundaryReach;
    for (int i = n - 1; i >= 0; --i) {
        const int prev = i == 0 ? n - 1 : i - 1;
        Vector2 x;
        if (!intersectSegments(points[i], points[prev], centre, far, x)) continue;
        const double len = (points[prev] - points[i]).length();
        if (!(len >= kMinSplitEdge)) continue;
        const double t = (x - points[i]).length() / len;
        if (!(t > kEndParam && t < 1.0 - kEndParam)) continue;
        const Vector2 p = points[i] + (points[prev] - points[i]) * t;
        const Vector2 o = offsetPoints[i] + (offsetPoints[prev] - offsetPoints[i]) * t;
        const double u = params[i] + (params[prev] - params[i]) * t;
        const Vector3 nrm = lerp3(normals[i], normals[prev], t);
        const Vector3 tan = lerp3(tangents[i], tangents[prev], t);
        rows.insertAfter(i - 1, p, o, u, nrm, tan);
        break;
    }
    return 0;
}

namespace outline_parameters_detail {

// Centre of the bounding box of the points.
Vector2 boundsCentre(const DynArray<Vector2>& points) {
    Vector2 lo{1e20, 1e20};
    Vector2 hi{-1e20, -1e20};
    for (const Vector2& p : points) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    return (lo + hi) * 0.5;
}

// Cuts the rows down to the run between the two boundaries about c, in the outline's own
// direction; no end entries. 0 when cut, -1 when a boundary meets no point (rows kept, with the
// crossings inserted).
int clipRun(const Vector2& c, double startAngle, double endAngle, Rows& rows) {
    DynArray<Vector2>& points = rows.points;
    // Boundaries brought into [0, 360); a non-finite angle can name no boundary.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return -1;
    const double s = std::fmod(std::fmod(startAngle, 360.0) + 360.0, 360.0);
    const double e = std::fmod(std::fmod(endAngle, 360.0) + 360.0, 360.0);
    insertAngleCrossing(s, c, points, rows.offsetPoints, rows.params, rows.normals, rows.tangents);
    insertAngleCrossing(e, c, points, rows.offsetPoints, rows.params, rows.normals, rows.tangents);

    const bool increasing = startAngle < endAngle;
    // Direction of the outline about the centre, from the first point well away
    // in bearing.
    const int n = points.count();
    bool ascending = true;
    if (n > 0) {
        const double a0 = angleAbout(points[0], c);
        ascending = a0 == 0.0;
        for (int i = 1; i < n; ++i) {
            const double a = angleAbout(points[i], c);
            // Measured the short way round: an outline that starts just right of 0 and runs
            // counter-clockwise reaches 357.5 next, which is a step down, not up.
            const double step = std::remainder(a - a0, 360.0);
            if (std::fabs(step) > kDirectionSpread) {
                ascending = step >= 0.0;
                break;
            }
        }
    }
    const bool forward = increasing == ascending;

    // Cut points along the walk 0, 1, ... (forward) or 0, n - 1, ..., 1.
    int startIdx = -1;
    int endIdx = -1;
    for (int step = 0; step < n; ++step) {
        const int i = forward ? step : wrapIndex(-step, n);
        const double a = angleAbout(points[i], c);
        if (bearingGap(a, s) < kOnBoundary) startIdx = i;
        if (endIdx < 0 && bearingGap(a, e) < kOnBoundary) endIdx = i;
    }
    if (startIdx < 0 || endIdx < 0) return -1;

    // Remove what lies outside the run from startIdx to endIdx.
    const auto removed = [&](int r) {
        rows.removeAt(r);
        if (startIdx > r) --startIdx;
        if (endIdx > r) --endIdx;
    };
    if (forward) {
        int r = startIdx - 1 < 0 ? points.count() - 1 : startIdx - 1;
        while (r != endIdx) {
            removed(r);
            --r;
            if (r < 0) r = points.count() - 1;
        }
    } else {
        int r = startIdx + 1 == points.count() ? 0 : startIdx + 1;
        while (r != endIdx) {
            removed(r);
            if (r == points.count()) r = 0;
        }
    }

    // Rotate so the run starts at startIdx, in walk order.
    DynArray<Vector2> pointsCopy(points);
    DynArray<Vector2> offsetCopy(rows.offsetPoints);
    DynArray<double> paramsCopy(rows.params);
    DynArray<Vector3> normalsCopy(rows.normals);
    DynArray<Vector3> tangentsCopy(rows.tangents);
    const Rows from{pointsCopy, offsetCopy, paramsCopy, normalsCopy, tangentsCopy};
    const int kept = pointsCopy.count();
    rows.setCount(0);
    for (int step = 0; step < kept; ++step)
        rows.appendFrom(from, wrapIndex(forward ? startIdx + step : startIdx - step, kept));
    if (!forward) {
        reverse(points);
        reverse(rows.offsetPoints);
        reverse(rows.params);
        reverse(rows.normals);
        reverse(rows.tangents);
    }
    return 0;
}

}  // namespace outline_parameters_detail

int clipOutlineToSector(bool repeatedEnds, double startAngle, double endAngle,
                        DynArray<Vector2>& points, DynArray<Vector2>& offsetPoints,
                        DynArray<double>& params, DynArray<Vector3>& normals,
                        DynArray<Vector3>& tangents) {
    using outline_parameters_detail::Rows;
    Rows rows{points, offsetPoints, params, normals, tangents};
    if (!rows.consistent()) return -1;
    if (startAngle == endAngle) {
        rows.setCount(0);
        return -1;
    }
    const Vector2 c = outline_parameters_detail::boundsCentre(points);
    if (outline_parameters_detail::clipRun(c, startAngle, endAngle, rows) != 0) return -1;

    // Ends: close the run through the centre, or repeat its end entries.
    const Vector2 r0 = (c - offsetPoints[0]).normalized();
    const Vector2 r1 = (*offsetPoints.fromEnd(0) - c).normalized();
    const Vector3 n0{-r0.y, r0.x, 0.0};
    const Vector3 t0{r0.x, r0.y, 0.0};
    const Vector3 n1{-r1.y, r1.x, 0.0};
    const Vector3 t1{r1.x, r1.y, 0.0};
    const Vector2 firstP = points[0];
    const Vector2 firstO = offsetPoints[0];
    const double firstU = params[0];
    const Vector2 lastP = *points.fromEnd(0);
    const Vector2 lastO = *offsetPoints.fromEnd(0);
    const double lastU = *params.fromEnd(0);
    rows.insertAfter(-1, firstP, firstO, firstU, n0, t0);
    if (repeatedEnds) {
        rows.insertAfter(-1, firstP, firstO, firstU, n0, t0);
    } else {
        rows.insertAfter(-1, c, c, firstU, n0, t0);
    }
    rows.insertAfter(points.count() - 1, lastP, lastO, lastU, n1, t1);
    if (repeatedEnds) {
        rows.insertAfter(points.count() - 1, lastP, lastO, lastU, n1, t1);
    } else {
        rows.insertAfter(points.count() - 1, c, c, lastU, n1, t1);
    }
    return 0;
}

namespace outline_parameters_detail {

// Crossing-number test against a ring outline.
bool insideRing(const Vector2& p, const DynArray<Vector2>& ring) {
    bool inside = false;
    const int n = ring.count();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// True when the boundary ray at the bearing touches an edge of the ring (an edge of no length
// is only its point).
bool rayMeets(const Vector2& c, double angle, const DynArray<Vector2>& ring) {
    const double rad = angle * std::numbers::pi / 180.0;
    const Vector2 dir{std::sin(rad), std::cos(rad)};
    const auto side = [&](const Vector2& p) {
        const Vector2 d = p - c;
        return dir.x * d.y - dir.y * d.x;
    };
    const auto ahead = [&](const Vector2& p) { return Vector2::dot(p - c, dir) >= 0.0; };
    for (int i = 0; i + 1 < ring.count(); ++i) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[i + 1];
        const double sa = side(a);
        const double sb = side(b);
        if (sa == 0.0 && ahead(a)) return true;
        if (sb == 0.0 && ahead(b)) return true;
        if ((sa < 0.0) == (sb < 0.0)) continue;
        const Vector2 x = a + (b - a) * (sa / (sa - sb));
        if (ahead(x)) return true;
    }
    return false;
}

// Whether a bearing lies in the sector the cut keeps: from start up to end when start < end,
// down to it otherwise.
bool inSector(double bearing, double startAngle, double endAngle) {
    const auto wrap = [](double v) { return std::fmod(std::fmod(v, 360.0) + 360.0, 360.0); };
    if (startAngle < endAngle) return wrap(bearing - startAngle) <= wrap(endAngle - startAngle);
    return wrap(startAngle - bearing) <= wrap(startAngle - endAngle);
}

// Trial cut of a ring outline alone; the cut points go to out.
int trialCut(bool open, const Vector2& c, double startAngle, double endAngle,
             const DynArray<Vector2>& ring, DynArray<Vector2>& out) {
    out = ring;
    DynArray<Vector2> offsets(ring);
    DynArray<double> params;
    DynArray<Vector3> normals;
    DynArray<Vector3> tangents;
    params.setCount(ring.count());
    normals.setCount(ring.count());
    tangents.setCount(ring.count());
    for (int i = 0; i < ring.count(); ++i) {
        params[i] = 0.0;
        normals[i] = {0.0, 0.0, 0.0};
        tangents[i] = {0.0, 0.0, 0.0};
    }
    if (!open)
        return clipOutlineToSector(false, startAngle, endAngle, out, offsets, params, normals,
                                   tangents);
    Rows rows{out, offsets, params, normals, tangents};
    return clipRun(c, startAngle, endAngle, rows);
}

// A proper crossing of the boundary ray with a ring edge: the edge's start index and fraction.
struct Crossing {
    int edge = 0;
    double t = 0.0;
    Vector2 at{0.0, 0.0};
};

// Every crossing of the boundary ray at the bearing with the closed ring (the first point may be
// repeated at the end). A point on the ray's line (tiles split rings along it) counts as lying on
// the side the ring came from, so a ring passing through it crosses once, at that point, and one
// only touching it does not cross.
void rayCrossings(const Vector2& c, double angle, const DynArray<Vector2>& ring,
                  DynArray<Crossing>& out) {
    out.setCount(0);
    int n = ring.count();
    if (n > 1 && ring[0] == ring[n - 1]) --n;
    if (n < 2) return;
    const double rad = angle * std::numbers::pi / 180.0;
    const Vector2 dir{std::sin(rad), std::cos(rad)};
    const Vector2 far = c + dir * kBoundaryReach;
    double extent = 1.0;
    for (int i = 0; i < n; ++i)
        extent =
            std::fmax(extent, std::fmax(std::fabs(ring[i].x - c.x), std::fabs(ring[i].y - c.y)));
    const double onLine = extent * 1e-9;
    const auto offset = [&](const Vector2& p) {
        const Vector2 d = p - c;
        return dir.x * d.y - dir.y * d.x;
    };
    DynArray<int> sides;
    sides.setCount(n);
    int last = 0;
    for (int i = 0; i < n; ++i) {
        const double o = offset(ring[i]);
        sides[i] = std::fabs(o) <= onLine ? 0 : (o > 0.0 ? 1 : -1);
        if (sides[i] != 0) last = sides[i];
    }
    if (last == 0) return;
    // Points on the line take the side of the nearest point before them off it.
    DynArray<bool> onRay;
    onRay.setCount(n);
    for (int i = 0; i < n; ++i) {
        onRay[i] = sides[i] == 0;
        if (sides[i] == 0) sides[i] = last;
        last = sides[i];
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (sides[i] == sides[j]) continue;
        const Vector2& a = ring[i];
        const Vector2& b = ring[j];
        if (onRay[i]) {
            if (Vector2::dot(a - c, dir) >= 0.0) out.append(Crossing{i, 0.0, a});
            continue;
        }
        if (onRay[j]) continue;  // counted where the ring leaves the line
        const double len = (b - a).length();
        if (!(len >= kMinSplitEdge)) continue;
        Vector2 x;
        if (!intersectSegments(a, b, c, far, x)) continue;
        const double t = (x - a).length() / len;
        if (!(t < 1.0 - 1e-9)) continue;
        out.append(Crossing{i, t, t > 1e-9 ? x : a});
    }
}

// The rows of a hole ring cut to the part inside the sector between its two crossings with one
// boundary, the centre c added at the near end. -1 (rows kept) unless the boundary crosses the
// ring exactly twice.
int cutCrossedRun(const SectorPlanEntry& entry, double startAngle, double endAngle, Rows& rows) {
    DynArray<Vector2>& points = rows.points;
    int n = points.count();
    if (n > 1 && points[0] == points[n - 1]) {
        --n;
        rows.setCount(n);
    }
    const Vector2& c = entry.centre;
    DynArray<Crossing> crossings;
    rayCrossings(c, entry.boundary, points, crossings);
    if (crossings.count() != 2 || n < 3) return -1;
    // The entry at a crossing, interpolated along its edge.
    DynArray<Vector2> p;
    DynArray<Vector2> o;
    DynArray<double> u;
    DynArray<Vector3> nr;
    DynArray<Vector3> tg;
    Rows run{p, o, u, nr, tg};
    const auto appendCrossing = [&](const Crossing& x) {
        const int a = x.edge;
        const int b = (a + 1) % n;
        p.append(x.at);
        o.append(rows.offsetPoints[a] + (rows.offsetPoints[b] - rows.offsetPoints[a]) * x.t);
        u.append(rows.params[a] + (rows.params[b] - rows.params[a]) * x.t);
        nr.append(lerp3(rows.normals[a], rows.normals[b], x.t));
        tg.append(lerp3(rows.tangents[a], rows.tangents[b], x.t));
    };
    // The arc from crossing `from` on, in the ring's direction, to the other crossing.
    const auto arc = [&](int from) {
        const Crossing& x0 = crossings[from];
        const Crossing& x1 = crossings[1 - from];
        run.setCount(0);
        appendCrossing(x0);
        for (int i = (x0.edge + 1) % n; i != (x1.edge + 1) % n; i = (i + 1) % n) {
            // A crossing at a vertex is that vertex.
            if (i == x1.edge && !(x1.t > 1e-9)) break;
            run.appendFrom(rows, i);
        }
        appendCrossing(x1);
    };
    // Of the two arcs the one whose middle lies in the sector is kept.
    arc(0);
    const int count = run.points.count();
    const Vector2 probe = count > 2 ? p[count / 2] : (p[0] + p[count - 1]) * 0.5;
    if (!inSector(angleAbout(probe, c), startAngle, endAngle)) arc(1);
    if (run.points.count() < 2) return -1;
    const bool nearFirst = (p[0] - c).length() <= (*p.fromEnd(0) - c).length();
    rows.setCount(0);
    for (int i = 0; i < run.points.count(); ++i)
        rows.appendFrom(run, i);
    // The cut face from the centre to the near crossing: flat, as the outer contour's are.
    const Vector2 nearPoint = nearFirst ? points[0] : *points.fromEnd(0);
    const Vector2 nearOffset = nearFirst ? rows.offsetPoints[0] : *rows.offsetPoints.fromEnd(0);
    const double nearU = nearFirst ? rows.params[0] : *rows.params.fromEnd(0);
    const Vector2 r = nearFirst ? (c - nearOffset).normalized() : (nearOffset - c).normalized();
    const Vector3 normal{-r.y, r.x, 0.0};
    const Vector3 tangent{r.x, r.y, 0.0};
    if (nearFirst) {
        rows.insertAfter(-1, nearPoint, nearOffset, nearU, normal, tangent);
        rows.insertAfter(-1, c, c, nearU, normal, tangent);
        return kSectorCrossedRunFront;
    }
    rows.insertAfter(points.count() - 1, nearPoint, nearOffset, nearU, normal, tangent);
    rows.insertAfter(points.count() - 1, c, c, nearU, normal, tangent);
    return kSectorCrossedRunBack;
}

}  // namespace outline_parameters_detail

bool planSectorCuts(const DynArray<DynArray<Vector2>>& contours, const DynArray<int>& depths,
                    double startAngle, double endAngle, DynArray<SectorPlanEntry>& plan) {
    namespace d = outline_parameters_detail;
    const int count = contours.count();
    plan.setCount(count);
    for (int k = 0; k < count; ++k) {
        plan[k] = SectorPlanEntry{};
        plan[k].ownCentre = d::boundsCentre(contours[k]);
        plan[k].centre = plan[k].ownCentre;
    }
    if (startAngle == endAngle || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return true;
    bool cuttable = true;
    DynArray<Vector2> cut;
    for (int k = 0; k < count && k < depths.count(); ++k) {
        if (depths[k] % 2 == 0 || contours[k].count() <= 2) continue;
        // The outer contour round the hole: one level up, holding the hole's first point.
        int parent = -1;
        for (int p = 0; p < count && p < depths.count() && parent < 0; ++p) {
            if (depths[p] == depths[k] - 1 && contours[p].count() > 2 &&
                d::insideRing(contours[k][0], contours[p]))
                parent = p;
        }
        if (parent < 0) continue;
        // An outer contour's cut faces close on one hole only.
        const bool joinable = plan[parent].hole < 0;
        const auto refuse = [&]() {
            plan[k].cut = SectorCut::kRefused;
            cuttable = false;
        };
        const Vector2 c = plan[parent].ownCentre;
        if (d::insideRing(c, contours[k])) {
            if (!joinable) {
                refuse();
                continue;
            }
            // Both must cut cleanly, or the contours keep their own pies.
            if (d::trialCut(false, c, startAngle, endAngle, contours[parent], cut) != 0) continue;
            if (d::trialCut(true, c, startAngle, endAngle, contours[k], cut) != 0 ||
                cut.count() < 2)
                continue;
            plan[k].cut = SectorCut::kOpenRun;
            plan[k].centre = c;
            plan[k].runFirst = cut[0];
            plan[k].runLast = *cut.fromEnd(0);
            plan[parent].hole = k;
            continue;
        }
        const double s = std::fmod(std::fmod(startAngle, 360.0) + 360.0, 360.0);
        const double e = std::fmod(std::fmod(endAngle, 360.0) + 360.0, 360.0);
        const bool meetsStart = d::rayMeets(c, s, contours[k]);
        const bool meetsEnd = d::rayMeets(c, e, contours[k]);
        if (meetsStart != meetsEnd) {
            // One boundary crosses the hole away from the centre: the hole is cut about the
            // centre and the cut face on that boundary runs round it.
            DynArray<d::Crossing> crossings;
            const double boundary = meetsStart ? s : e;
            d::rayCrossings(c, boundary, contours[k], crossings);
            if (crossings.count() != 2 || !joinable) {
                refuse();
                continue;
            }
            Vector2 nearCross = crossings[0].at;
            Vector2 farCross = crossings[1].at;
            if ((farCross - c).length() < (nearCross - c).length()) std::swap(nearCross, farCross);
            plan[k].cut = SectorCut::kCrossedRun;
            plan[k].centre = c;
            plan[k].boundary = boundary;
            plan[k].nearCross = nearCross;
            plan[k].farCross = farCross;
            plan[parent].hole = k;
            continue;
        }
        if (meetsStart || meetsEnd) {
            refuse();
            continue;
        }
        plan[k].centre = c;
        plan[k].cut = d::inSector(angleAbout(contours[k][0], c), startAngle, endAngle)
                          ? SectorCut::kWhole
                          : SectorCut::kNone;
    }
    return cuttable;
}

int clipContourToSector(const DynArray<SectorPlanEntry>& plan, int k, bool repeatedEnds,
                        double startAngle, double endAngle, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents) {
    namespace d = outline_parameters_detail;
    d::Rows rows{points, offsetPoints, params, normals, tangents};
    const SectorPlanEntry& entry = plan[k];
    switch (entry.cut) {
        case SectorCut::kWhole:
            return kSectorWhole;
        case SectorCut::kNone:
            rows.setCount(0);
            return kSectorDropped;
        case SectorCut::kOpenRun:
            if (!rows.consistent()) return kSectorFailed;
            return d::clipRun(entry.centre, startAngle, endAngle, rows) == 0 ? kSectorOpenRun
                                                                             : kSectorFailed;
        case SectorCut::kCrossedRun:
            if (!rows.consistent()) return kSectorFailed;
            return d::cutCrossedRun(entry, startAngle, endAngle, rows);
        case SectorCut::kRefused:
            return kSectorFailed;
        case SectorCut::kPie:
            break;
    }
    const int result = clipOutlineToSector(repeatedEnds, startAngle, endAngle, points, offsetPoints,
                                           params, normals, tangents);
    if (result != 0 || entry.hole < 0 || points.count() < 2) return result;
    const SectorPlanEntry& hole = plan[entry.hole];
    const Vector2& c = entry.centre;
    const double front = angleAbout(points[1], c);
    if (hole.cut == SectorCut::kCrossedRun) {
        // The cut face on the crossed boundary starts again at the hole's far crossing.
        const double back = angleAbout(*points.fromEnd(1), c);
        if (d::bearingGap(front, hole.boundary) <= d::bearingGap(back, hole.boundary)) {
            points[0] = hole.farCross;
            offsetPoints[0] = hole.farCross;
            return kSectorCrossedFront;
        }
        *points.fromEnd(0) = hole.farCross;
        *offsetPoints.fromEnd(0) = hole.farCross;
        return kSectorCrossedBack;
    }
    // The cut faces run to the hole's run ends: the front one to the end on the first point's
    // boundary, the back one to the other.
    const double gapLast = d::bearingGap(angleAbout(hole.runLast, c), front);
    const double gapFirst = d::bearingGap(angleAbout(hole.runFirst, c), front);
    const Vector2 toFront = gapLast <= gapFirst ? hole.runLast : hole.runFirst;
    const Vector2 toBack = gapLast <= gapFirst ? hole.runFirst : hole.runLast;
    points[0] = toFront;
    offsetPoints[0] = toFront;
    *points.fromEnd(0) = toBack;
    *offsetPoints.fromEnd(0) = toBack;
    return kSectorHoleEnds;
}

SectorEnds sectorEnds(int clip) {
    switch (clip) {
        case kSectorFailed:
        case kSectorPie:
            return {true, true, true, true};
        case kSectorHoleEnds:
            return {true, true, false, false};
        case kSectorCrossedFront:
            return {true, true, false, true};
        case kSectorCrossedBack:
            return {true, true, true, false};
        case kSectorCrossedRunFront:
            return {true, false, true, false};
        case kSectorCrossedRunBack:
            return {false, true, false, true};
        default:
            return {};
    }
}
