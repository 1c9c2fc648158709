/*
 * Stores 2D contours as index lists into shared point, normal and texture coordinate lists, and
 * answers length, nearest-point and section queries on them. Contours come in one at a time
 * through addContour or in bulk through addFlattenedContour, and every query resolves its indices
 * through the range-checked readers. computeContourLength has to run after a contour is added and
 * before fractions or sections are asked for, since those queries divide by the stored length. The
 * two nearest-point queries share one walk over the segments, findNearest.
 */
#include "geometry/shape2_db.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shape2_db_detail {

// Copies n indices into a list sized to them (storage reused when it fits).
void copyIndices(DynArray<int32_t>& to, int n, const int32_t* from) {
    to.setCount(n);
    if (n > 0) std::memcpy(to.data(), from, sizeof(int32_t) * static_cast<size_t>(n));
}

// Point at fraction f of the whole contour on the segment whose ends lie at the fractions f0 and
// f1; clamped to the segment.
Vector2 pointAtFraction(const Vector2& a, const Vector2& b, double f0, double f1, double f) {
    const double span = f1 - f0;
    // A segment without length has f0 equal to f1; it yields its start instead of dividing by
    // zero.
    double t = span > 0.0 ? (f - f0) / span : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return a + (b - a) * t;
}

}  // namespace shape2_db_detail

int Shape2DB::clear() {
    points_.setCount(0);
    normals_.setCount(0);
    texCoords_.setCount(0);
    contours_.setCount(0);
    return 0;
}

int Shape2DB::addPoint(const Vector2& point) {
    return points_.append(point);
}

int Shape2DB::addNormal(const Vector2& normal) {
    return normals_.append(normal);
}

int Shape2DB::addTexCoord(const Vector2& texCoord) {
    return texCoords_.append(texCoord);
}

int Shape2DB::addContour(int type, int shapeNumber, int pointCount, const int32_t* pointIndices,
                         int normalCount, const int32_t* normalIndices, int texCoordCount,
                         const int32_t* texCoordIndices) {
    // All arguments are checked before the store is touched, so a refused call leaves no
    // half-filled record behind.
    if (pointCount < 0 || normalCount < 0 || texCoordCount < 0) return -1;
    if ((pointCount > 0 && !pointIndices) || (normalCount > 0 && !normalIndices) ||
        (texCoordCount > 0 && !texCoordIndices)) {
        return -1;
    }
    // The record slot past the count may still hold the lists of a contour from before a clear;
    // filling it in place reuses them.
    const int index = contours_.count();
    contours_.setCount(index + 1);
    ContourRecord& c = contours_[index];
    // A reused slot may also carry its old contour's length, so it goes back to 0 until
    // computeContourLength runs.
    c.length = 0.0;
    c.type = type;
    c.shapeNumber = shapeNumber;
    shape2_db_detail::copyIndices(c.pointIndices, pointCount, pointIndices);
    shape2_db_detail::copyIndices(c.normalIndices, normalCount, normalIndices);
    shape2_db_detail::copyIndices(c.texCoordIndices, texCoordCount, texCoordIndices);
    return index;
}

int Shape2DB::addFlattenedContour(int type, int shapeNumber, int n, const Vector2* points,
                                  const Vector2* normals, const double* u) {
    // For n above 0, points, normals and u must each supply n entries. With n = 0 they are not
    // read, and a contour without vertices is still added.
    if (n < 0) return -1;
    const int first = points_.count();
    const int firstNormal = normals_.count();
    const int firstTex = texCoords_.count();
    // The old counts are taken first and the lists grown in one go. The new entries start at those
    // counts, which are also the first values of the index runs filled in below.
    points_.setCount(first + n);
    normals_.setCount(firstNormal + n);
    texCoords_.setCount(firstTex + n);
    if (n > 0) {
        std::memcpy(static_cast<void*>(points_.data() + first), points,
                    sizeof(Vector2) * static_cast<size_t>(n));
        std::memcpy(static_cast<void*>(normals_.data() + firstNormal), normals,
                    sizeof(Vector2) * static_cast<size_t>(n));
    }
    Vector2* tex = texCoords_.data() + firstTex;
    int k = 0;
#if defined(__SSE2__)
    // Each pass turns two u values into the pairs (u[k], 0) and (u[k+1], 0). Storing a pair at the
    // address of x relies on Vector2 being two doubles, x before y. An odd last vertex is left to
    // the plain loop.
    const __m128d zero = _mm_setzero_pd();
    for (; k + 1 < n; k += 2) {
        const __m128d uu = _mm_loadu_pd(u + k);
        _mm_storeu_pd(&tex[k].x, _mm_unpacklo_pd(uu, zero));
        _mm_storeu_pd(&tex[k + 1].x, _mm_unpackhi_pd(uu, zero));
    }
#endif
    for (; k < n; ++k)
        tex[k] = {u[k], 0.0};
    const int index = contours_.count();
    contours_.setCount(index + 1);
    ContourRecord& c = contours_[index];
    c.length = 0.0;
    c.type = type;
    c.shapeNumber = shapeNumber;
    // Writes the run from, from + 1, ... of length n. With from = 10 and n = 6 one wide store
    // writes 10 to 13 and the plain loop adds 14 and 15.
    const auto fill = [n](DynArray<int32_t>& to, int from) {
        to.setCount(n);
        int32_t* out = to.data();
        int i = 0;
#if defined(__SSE2__)
        // Four indices a store.
        __m128i run = _mm_add_epi32(_mm_set1_epi32(from), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i four = _mm_set1_epi32(4);
        for (; i + 3 < n; i += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), run);
            run = _mm_add_epi32(run, four);
        }
#endif
        for (; i < n; ++i)
            out[i] = from + i;
    };
    fill(c.pointIndices, first);
    fill(c.normalIndices, firstNormal);
    fill(c.texCoordIndices, firstTex);
    return index;
}

const Vector2* Shape2DB::point(int i) const {
    return i >= 0 && i < points_.count() ? &points_[i] : zeroVector();
}

const Vector2* Shape2DB::texCoord(int i) const {
    return i >= 0 && i < texCoords_.count() ? &texCoords_[i] : zeroVector();
}

const Vector2* Shape2DB::normal(int i) const {
    return i >= 0 && i < normals_.count() ? &normals_[i] : zeroVector();
}

const ContourRecord* Shape2DB::getContour(int i, int& type, int& shapeNumber,
                                          DynArray<int32_t>* pointIndices,
                                          DynArray<int32_t>* normalIndices,
                                          DynArray<int32_t>* texCoordIndices) const {
    const ContourRecord* c = contour(i);
    if (!c) {
        // Out of range, the base class decides the outputs and the return value.
        return Geo2Interface::getContour(i, type, shapeNumber, pointIndices, normalIndices,
                                         texCoordIndices);
    }
    type = c->type;
    shapeNumber = c->shapeNumber;
    const auto copy = [](DynArray<int32_t>* to, const DynArray<int32_t>& from) {
        // A caller passes null for a list it does not need. The others are overwritten, not
        // appended to.
        if (to) shape2_db_detail::copyIndices(*to, from.count(), from.data());
    };
    copy(pointIndices, c->pointIndices);
    copy(normalIndices, c->normalIndices);
    copy(texCoordIndices, c->texCoordIndices);
    return c;
}

const ContourRecord* Shape2DB::contour(int i) const {
    return i >= 0 && i < contours_.count() ? &contours_[i] : nullptr;
}

// Gate for the length and nearest-point queries. contour, getContour and contourBounds still see
// excluded contours.
const ContourRecord* Shape2DB::measurable(int i) const {
    const ContourRecord* c = contour(i);
    return c && c->type != kExcluded ? c : nullptr;
}

// k must be a valid position in the contour's own index list; only the index found there is
// range-checked, by point().
Vector2 Shape2DB::vertexOf(const ContourRecord& c, int k) const {
    return *point(c.pointIndices[k]);
}

Vector2 Shape2DB::normalOf(const ContourRecord& c, int k) const {
    // A contour without a normal per vertex reads the missing ones as (0, 0).
    return k < c.normalIndices.count() ? *normal(c.normalIndices[k]) : Vector2{};
}

Box2 Shape2DB::contourBounds(int i) const {
    Box2 box;
    const ContourRecord* c = contour(i);
    if (!c) return box;
    for (int k = 0; k < c->pointIndices.count(); ++k) {
        // A stray point index reads as (0, 0) and so stretches the box to the origin.
        const Vector2 v = vertexOf(*c, k);
        box.include(v.x, v.y);
    }
    return box;
}

void Shape2DB::computeContourLength(int i) {
    // measurable() also checks the range, so contours_[i] below is a valid access.
    if (!measurable(i)) return;
    ContourRecord& c = contours_[i];
    double sum = 0.0;
    for (int k = 1; k < c.pointIndices.count(); ++k)
        sum += (vertexOf(c, k) - vertexOf(c, k - 1)).length();
    c.length = sum;
}

// Walks the segments in order, keeping the nearest one and the length travelled before it. A
// contour with a single vertex has no segment to walk and returns the defaults, segment 0 with t =
// 0, which the callers read as that vertex.
bool Shape2DB::findNearest(const ContourRecord& c, const Vector2& p, Nearest& out) const {
    const int n = c.pointIndices.count();
    if (n == 0) return false;
    out = Nearest{};
    double best = 0.0;
    double before = 0.0;
    for (int k = 1; k < n; ++k) {
        const Vector2 a = vertexOf(c, k - 1);
        const Vector2 b = vertexOf(c, k);
        double t = 0.0;
        // The first segment is taken whatever its distance, because best holds no real distance
        // yet.
        const double d = pointSegmentDistance(p, a, b, &t);
        // Only a strictly nearer segment wins, so a shared vertex belongs to the earlier one.
        if (k == 1 || d < best) {
            best = d;
            out.segment = k - 1;
            out.t = t;
            out.lengthBefore = before;
        }
        // Added after the comparison, so that lengthBefore covers the segments ahead of k - 1 - k
        // and not that segment itself.
        before += (b - a).length();
    }
    return true;
}

// Finds the nearest segment, then reads the point and normal at an end vertex or blends them
// between both ends. On -1 the outputs are left untouched.
int Shape2DB::closestPointOnContour(int i, const Vector2& p, Vector2& outPoint,
                                    Vector2& outNormal) const {
    const ContourRecord* c = measurable(i);
    Nearest hit;
    if (!c || !findNearest(*c, p, hit)) return -1;
    const int k = hit.segment;
    // The second test catches the contour with one vertex, where vertex k + 1 does not exist.
    if (hit.t <= 0.0 || k + 1 >= c->pointIndices.count()) {
        outPoint = vertexOf(*c, k);
        outNormal = normalOf(*c, k).normalized();
    } else if (hit.t >= 1.0) {
        outPoint = vertexOf(*c, k + 1);
        outNormal = normalOf(*c, k + 1).normalized();
    } else {
        const Vector2 a = vertexOf(*c, k);
        outPoint = a + (vertexOf(*c, k + 1) - a) * hit.t;
        // Blending shortens the vector, hence the normalising: halfway between (1,0) and (0,1) the
        // sum is (0.5,0.5), returned as about (0.707,0.707).
        outNormal = (normalOf(*c, k) * (1.0 - hit.t) + normalOf(*c, k + 1) * hit.t).normalized();
    }
    return 0;
}

int Shape2DB::fractionAtClosestPoint(int i, const Vector2& p, double& outFraction) const {
    const ContourRecord* c = measurable(i);
    Nearest hit;
    if (!c || !findNearest(*c, p, hit)) return -1;
    double along = hit.lengthBefore;
    if (hit.segment + 1 < c->pointIndices.count()) {
        along += hit.t * (vertexOf(*c, hit.segment + 1) - vertexOf(*c, hit.segment)).length();
    }
    // The divisor is the stored length, not one summed here, so it must belong to the current
    // points. On a path of 10 + 10, a hit halfway along the second segment gives (10 + 5) / 20 =
    // 0.75.
    outFraction = c->length > 0.0 ? along / c->length : 0.0;
    return 0;
}

// Finds the segment holding from, then emits vertices until the segment holding to. For (0,0),
// (10,0), (10,10) with from 0.25 and to 0.75 it appends (5,0), (10,0) and (10,5). out is not
// cleared first.
int Shape2DB::appendContourSection(int i, double from, double to, DynArray<Vector2>& out) const {
    const ContourRecord* c = measurable(i);
    if (!c) return -1;
    const int n = c->pointIndices.count();
    if (n == 0) return -1;
    const double total = c->length;
    // Nothing to interpolate along: the stretch is the first vertex.
    if (n == 1 || !(total > 0.0)) {
        out.append(vertexOf(*c, 0));
        return 0;
    }
    // Fractions at the ends of every segment, from the running sum of segment lengths.
    const int segments = n - 1;
    int k = 0;
    double sStart = 0.0;
    double sEnd = (vertexOf(*c, 1) - vertexOf(*c, 0)).length();
    // Stopping at the last segment keeps k + 1 a valid vertex even when from is above 1; the point
    // is then clamped to the last vertex.
    while (k < segments - 1 && sEnd / total < from) {
        ++k;
        sStart = sEnd;
        sEnd += (vertexOf(*c, k + 1) - vertexOf(*c, k)).length();
    }
    out.append(shape2_db_detail::pointAtFraction(vertexOf(*c, k), vertexOf(*c, k + 1),
                                                 sStart / total, sEnd / total, from));
    for (;;) {
        const Vector2 a = vertexOf(*c, k);
        const Vector2 b = vertexOf(*c, k + 1);
        // The walk never goes back: when to lies before the segment of from, the end point is
        // clamped to the start of that segment.
        if (sEnd / total >= to) {
            out.append(shape2_db_detail::pointAtFraction(a, b, sStart / total, sEnd / total, to));
            return 0;
        }
        out.append(b);
        if (k + 1 >= segments) {
            // Ran out before reaching `to`: the point at `to`, clamped, is the last vertex.
            out.append(shape2_db_detail::pointAtFraction(a, b, sStart / total, sEnd / total, to));
            return 0;
        }
        ++k;
        sStart = sEnd;
        sEnd += (vertexOf(*c, k + 1) - vertexOf(*c, k)).length();
    }
}
