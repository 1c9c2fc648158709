#pragma once

// The steps both walks of ElementHierarchy share, and the AVX2 walk with its entry point inline:
// the hierarchy's own entry point is made of them, and so is a cast compiled for AVX2, whose
// frame is then the walk's too.

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/box3.h"
#include "core/vector3.h"
#include "geometry/ray_triangle.h"
#include "render/raytrace/element_hierarchy.h"
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 walk is built: ElementHierarchy::nearestOnWideWalk is defined below.
#define FF_HIERARCHY_WIDE_WALK 1
#endif

namespace hierarchy_walk {

// Each eight-wide level stands for at least one binary level of a build (64 at most) and pushes
// at most seven entries.
inline constexpr int kStackSize = 7 * 64 + 8;
// Hierarchies of up to this many elements (their boxes 768 KB) answer the element box test's
// shortcut from the element's box, which then lies in the nearer caches; larger ones from the
// triangle's corners in the pack just read, as a box read there would wait on memory.
inline constexpr size_t kBoxShortcutUpTo = 16384;

// greaterFloat of two floats in memory, read straight into the vector unit's lanes (through
// greaterFloat each was read and then had its upper lanes cleared).
inline float greaterInMemory(const float* a, const float* b) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_max_ss(_mm_load_ss(a), _mm_load_ss(b)));
#else
    return std::max(*a, *b);
#endif
}

// A float not below x, cheaply: x moved up by far more than the rounding, then rounded.
inline float floatAbove(double x) {
    return static_cast<float>(x + std::abs(x) * 1e-6 + 1e-30);
}

// A float not above x, the same way down.
inline float floatBelow(double x) {
    return static_cast<float>(x - std::abs(x) * 1e-6 - 1e-30);
}

// The byte offsets in a node of its near rows of boxes on x, y and z, then of its far rows, for
// each pattern of the inverse direction's sign bits (bit a set: axis a runs towards its minima,
// whose row then is the far one).
struct SideRows {
    uint64_t rows[6];
};
constexpr SideRows sideRowsFor(unsigned negative) {
    SideRows r{};
    for (unsigned a = 0; a < 3; ++a) {
        const unsigned nearRow = 2 * a + ((negative >> a) & 1u);
        r.rows[a] = nearRow * 8u * sizeof(float);
        r.rows[3 + a] = (nearRow ^ 1u) * 8u * sizeof(float);
    }
    return r;
}
alignas(64) inline constexpr SideRows kSideRows[8] = {
    sideRowsFor(0), sideRowsFor(1), sideRowsFor(2), sideRowsFor(3),
    sideRowsFor(4), sideRowsFor(5), sideRowsFor(6), sideRowsFor(7)};

}  // namespace hierarchy_walk

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// insideTriangleBox's steps on the lanes x, y, z of one vector, each lane rounded as the scalar
// step, so the same answer; the fourth lane is never inside (its point is 0, its low side the
// margin). Every hit the walk keeps asks it, where the scalar axes ran as a loop.
template <int kLanes>
__attribute__((target("avx2"), always_inline)) inline bool ElementHierarchy::insideTriangleBoxWide(
    const float* unit, int k, const Vector3& origin, const Vector3& direction, double t,
    double margin) {
    if (!(t < 0.99 * 100000.0)) return false;
    const __m256d p =
        _mm256_add_pd(_mm256_setr_pd(origin.x, origin.y, origin.z, 0.0),
                      _mm256_mul_pd(_mm256_setr_pd(direction.x, direction.y, direction.z, 0.0),
                                    _mm256_set1_pd(t)));
    const float* at = unit + k;
    const __m128 e1 = _mm_setr_ps(at[4 * kLanes], at[5 * kLanes], at[6 * kLanes], 0.0f);
    const __m128 e2 = _mm_setr_ps(at[7 * kLanes], at[8 * kLanes], at[9 * kLanes], 0.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 below = _mm_min_ps(_mm_min_ps(e1, e2), zero);
    const __m128 above = _mm_max_ps(_mm_max_ps(e1, e2), zero);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m256d m =
        _mm256_add_pd(_mm256_set1_pd(margin),
                      _mm256_mul_pd(_mm256_set1_pd(1.2e-7),
                                    _mm256_add_pd(_mm256_cvtps_pd(_mm_andnot_ps(sign, e1)),
                                                  _mm256_cvtps_pd(_mm_andnot_ps(sign, e2)))));
    const __m256d a =
        _mm256_cvtps_pd(_mm_setr_ps(at[kLanes], at[2 * kLanes], at[3 * kLanes], 0.0f));
    const __m256d lo = _mm256_add_pd(a, _mm256_cvtps_pd(below));
    const __m256d hi = _mm256_add_pd(a, _mm256_cvtps_pd(above));
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(p, _mm256_add_pd(lo, m), _CMP_GT_OQ),
                                         _mm256_cmp_pd(p, _mm256_sub_pd(hi, m), _CMP_LT_OQ));
    return (_mm256_movemask_pd(inside) & 7) == 7;
}
#endif

// The same answer as segmentReachesBox's shortcut for the element's own box, with the walk's
// margin, which is wider than that test's (see walkMargin): lanes x, z, y, z, so that both
// corners come from two loads. Where the boxes lie in the nearer caches this is cheaper than the
// triangle's corners, gathered lane by lane from its pack.
__attribute__((target("avx2"), always_inline)) inline bool ElementHierarchy::insideElementBoxWide(
    const Box3& box, const Vector3& origin, const Vector3& direction, double t, double margin) {
    if (!(t < 0.99 * 100000.0)) return false;
    const __m256d at =
        _mm256_add_pd(_mm256_setr_pd(origin.x, origin.y, origin.z, 0.0),
                      _mm256_mul_pd(_mm256_setr_pd(direction.x, direction.y, direction.z, 0.0),
                                    _mm256_set1_pd(t)));
    const __m256d p = _mm256_permute4x64_pd(at, _MM_SHUFFLE(2, 1, 2, 0));
    static_assert(offsetof(Box3, xMax) == offsetof(Box3, xMin) + sizeof(double) &&
                      offsetof(Box3, yMin) == offsetof(Box3, xMin) + 2 * sizeof(double) &&
                      offsetof(Box3, zMin) == offsetof(Box3, xMin) + 4 * sizeof(double) &&
                      offsetof(Box3, zMax) == offsetof(Box3, xMin) + 5 * sizeof(double),
                  "a box's sides lie minimum, maximum, axis after axis");
    const __m256d xy = _mm256_loadu_pd(&box.xMin);
    const __m256d z = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&box.zMin));
    const __m256d m = _mm256_set1_pd(margin);
    const __m256d lo = _mm256_add_pd(_mm256_unpacklo_pd(xy, z), m);
    const __m256d hi = _mm256_sub_pd(_mm256_unpackhi_pd(xy, z), m);
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(p, lo, _CMP_GT_OQ), _mm256_cmp_pd(p, hi, _CMP_LT_OQ));
    return _mm256_movemask_pd(inside) == 15;
}

// The triangle tests sit in the walk's loop: inlined there, the walk keeps its vectors in
// registers across a leaf.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"), always_inline)) inline unsigned ElementHierarchy::testPair(
    const PackPair& pair, const float o[3], const float d[3], float t[8]) {
    // testLanes's steps in the same order, on eight lanes: the first pack's four, then the
    // second's. (Without FMA nothing is fused, so each lane rounds as testLanes's does.)
#define FF_TWO(field) _mm256_load_ps(pair.field)
    // Broadcast from memory, one instruction each where a load and a broadcast were two.
    const __m256 d0 = _mm256_broadcast_ss(d + 0);
    const __m256 d1 = _mm256_broadcast_ss(d + 1);
    const __m256 d2 = _mm256_broadcast_ss(d + 2);
    const __m256 e10 = FF_TWO(e1[0]);
    const __m256 e11 = FF_TWO(e1[1]);
    const __m256 e12 = FF_TWO(e1[2]);
    const __m256 e20 = FF_TWO(e2[0]);
    const __m256 e21 = FF_TWO(e2[1]);
    const __m256 e22 = FF_TWO(e2[2]);
    const __m256 p0 = _mm256_sub_ps(_mm256_mul_ps(d1, e22), _mm256_mul_ps(d2, e21));
    const __m256 p1 = _mm256_sub_ps(_mm256_mul_ps(d2, e20), _mm256_mul_ps(d0, e22));
    const __m256 p2 = _mm256_sub_ps(_mm256_mul_ps(d0, e21), _mm256_mul_ps(d1, e20));
    const __m256 det = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e10, p0), _mm256_mul_ps(e11, p1)),
                                     _mm256_mul_ps(e12, p2));
    const __m256 absDet = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), det);
    __m256 fail = _mm256_cmp_ps(absDet, _mm256_set1_ps(0.0001f), _CMP_LT_OS);
    const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), det);
    const __m256 s0 = _mm256_sub_ps(_mm256_broadcast_ss(o + 0), FF_TWO(a[0]));
    const __m256 s1 = _mm256_sub_ps(_mm256_broadcast_ss(o + 1), FF_TWO(a[1]));
    const __m256 s2 = _mm256_sub_ps(_mm256_broadcast_ss(o + 2), FF_TWO(a[2]));
#undef FF_TWO
    const __m256 u =
        _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(s0, p0), _mm256_mul_ps(s1, p1)),
                                    _mm256_mul_ps(s2, p2)),
                      inv);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    fail = _mm256_or_ps(
        fail, _mm256_or_ps(_mm256_cmp_ps(u, zero, _CMP_LT_OS), _mm256_cmp_ps(u, one, _CMP_GT_OS)));
    const __m256 q0 = _mm256_sub_ps(_mm256_mul_ps(s1, e12), _mm256_mul_ps(s2, e11));
    const __m256 q1 = _mm256_sub_ps(_mm256_mul_ps(s2, e10), _mm256_mul_ps(s0, e12));
    const __m256 q2 = _mm256_sub_ps(_mm256_mul_ps(s0, e11), _mm256_mul_ps(s1, e10));
    const __m256 v =
        _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(d0, q0), _mm256_mul_ps(d1, q1)),
                                    _mm256_mul_ps(d2, q2)),
                      inv);
    fail = _mm256_or_ps(fail, _mm256_or_ps(_mm256_cmp_ps(v, zero, _CMP_LT_OS),
                                           _mm256_cmp_ps(_mm256_add_ps(u, v), one, _CMP_GT_OS)));
    const __m256 tv =
        _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(e20, q0), _mm256_mul_ps(e21, q1)),
                                    _mm256_mul_ps(e22, q2)),
                      inv);
    fail = _mm256_or_ps(fail, _mm256_cmp_ps(tv, _mm256_set1_ps(0.001f), _CMP_LT_OS));
    _mm256_storeu_ps(t, tv);
    return static_cast<unsigned>(~_mm256_movemask_ps(fail)) & 255u;
}
#endif

template <int kStride>
__attribute__((always_inline)) inline unsigned ElementHierarchy::testLanes(const float* rows,
                                                                           const float o[3],
                                                                           const float d[3],
                                                                           float t[4]) {
    // Row r of the four lanes: a, then e1, then e2, coordinate by coordinate.
    auto row = [rows](int r) { return rows + r * kStride; };
#if defined(__SSE2__)
    const __m128 d0 = _mm_set1_ps(d[0]);
    const __m128 d1 = _mm_set1_ps(d[1]);
    const __m128 d2 = _mm_set1_ps(d[2]);
    const __m128 e10 = _mm_load_ps(row(3));
    const __m128 e11 = _mm_load_ps(row(4));
    const __m128 e12 = _mm_load_ps(row(5));
    const __m128 e20 = _mm_load_ps(row(6));
    const __m128 e21 = _mm_load_ps(row(7));
    const __m128 e22 = _mm_load_ps(row(8));
    const __m128 p0 = _mm_sub_ps(_mm_mul_ps(d1, e22), _mm_mul_ps(d2, e21));
    const __m128 p1 = _mm_sub_ps(_mm_mul_ps(d2, e20), _mm_mul_ps(d0, e22));
    const __m128 p2 = _mm_sub_ps(_mm_mul_ps(d0, e21), _mm_mul_ps(d1, e20));
    const __m128 det =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e10, p0), _mm_mul_ps(e11, p1)), _mm_mul_ps(e12, p2));
    const __m128 absDet = _mm_andnot_ps(_mm_set1_ps(-0.0f), det);
    __m128 fail = _mm_cmplt_ps(absDet, _mm_set1_ps(0.0001f));
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), det);
    const __m128 s0 = _mm_sub_ps(_mm_set1_ps(o[0]), _mm_load_ps(row(0)));
    const __m128 s1 = _mm_sub_ps(_mm_set1_ps(o[1]), _mm_load_ps(row(1)));
    const __m128 s2 = _mm_sub_ps(_mm_set1_ps(o[2]), _mm_load_ps(row(2)));
    const __m128 u = _mm_mul_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(s0, p0), _mm_mul_ps(s1, p1)), _mm_mul_ps(s2, p2)), inv);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, one)));
    const __m128 q0 = _mm_sub_ps(_mm_mul_ps(s1, e12), _mm_mul_ps(s2, e11));
    const __m128 q1 = _mm_sub_ps(_mm_mul_ps(s2, e10), _mm_mul_ps(s0, e12));
    const __m128 q2 = _mm_sub_ps(_mm_mul_ps(s0, e11), _mm_mul_ps(s1, e10));
    const __m128 v = _mm_mul_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(d0, q0), _mm_mul_ps(d1, q1)), _mm_mul_ps(d2, q2)), inv);
    fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(_mm_add_ps(u, v), one)));
    const __m128 tv = _mm_mul_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e20, q0), _mm_mul_ps(e21, q1)), _mm_mul_ps(e22, q2)), inv);
    fail = _mm_or_ps(fail, _mm_cmplt_ps(tv, _mm_set1_ps(0.001f)));
    _mm_storeu_ps(t, tv);
    return static_cast<unsigned>(~_mm_movemask_ps(fail)) & 15u;
#else
    unsigned passed = 0;
    for (int k = 0; k < 4; ++k) {
        const float a[3] = {row(0)[k], row(1)[k], row(2)[k]};
        const float e1[3] = {row(3)[k], row(4)[k], row(5)[k]};
        const float e2[3] = {row(6)[k], row(7)[k], row(8)[k]};
        float u = 0.0f;
        float v = 0.0f;
        if (rayMeetsTriangle(o, d, a, e1, e2, t[k], u, v)) passed |= 1u << k;
    }
    return passed;
#endif
}

#if defined(FF_HIERARCHY_WIDE_WALK)
// Inlined into its entry point: the start then stays in registers, and a caller compiled for
// AVX2 keeps one frame for the cast and the walk.
#define FF_WALK_NAME walkWide
#define FF_WALK_TARGET __attribute__((target("avx2,fma,popcnt"), always_inline)) inline
#define FF_WALK_AVX2 1
#include "render/raytrace/element_hierarchy_walk.inc"
#undef FF_WALK_NAME
#undef FF_WALK_TARGET
#undef FF_WALK_AVX2

__attribute__((target("avx2,fma,popcnt"), always_inline)) inline int
ElementHierarchy::nearestOnWideWalk(const Vector3& origin, const Vector3& direction,
                                    Hit& hit) const {
    // nearest's steps on the lanes x, y, z of one vector, each lane rounded as the scalar step
    // (nothing fused); the fourth lane's direction is 1 and its root box runs from 0 on without
    // end, so that it never decides the stop and holds the start at 0 or after, as nearest's
    // clamp does. The components are read one by one (a ray just stored is not read across its
    // stores).
    const __m256d o = _mm256_setr_pd(origin.x, origin.y, origin.z, 0.0);
    const __m256d d = _mm256_setr_pd(direction.x, direction.y, direction.z, 1.0);
    // finiteRay's test of the single-precision copies, on these lanes: a double converts to a
    // finite float when its magnitude lies below half a float's step past the largest float
    // (there a tie goes to the infinity, the even one), and a NaN fails the comparison.
    {
        const __m256d magnitudeMask = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
        const __m256d limit = _mm256_set1_pd(0x1.ffffffp+127);
        const __m256d finite =
            _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(o, magnitudeMask), limit, _CMP_LT_OQ),
                          _mm256_cmp_pd(_mm256_and_pd(d, magnitudeMask), limit, _CMP_LT_OQ));
        if (_mm256_movemask_pd(finite) != 15) [[unlikely]]
            return -1;
    }
    // The single-precision origin and direction the element test takes, converted as a cast's
    // scalar conversions round them.
    alignas(16) float of[4];
    alignas(16) float df[4];
    _mm_store_ps(of, _mm256_cvtpd_ps(o));
    _mm_store_ps(df, _mm256_cvtpd_ps(d));
    // The inverse as rayInverse and nearest's clamp make it: 1e20 for a zero component, within
    // +-1e20 otherwise.
    const __m256d big = _mm256_set1_pd(1e20);
    __m256d i = _mm256_div_pd(_mm256_set1_pd(1.0), d);
    i = _mm256_blendv_pd(i, big, _mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_EQ_OQ));
    i = _mm256_min_pd(_mm256_max_pd(i, _mm256_sub_pd(_mm256_setzero_pd(), big)), big);
    const __m256d lo = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(rootLo_), o), i);
    const __m256d hi = _mm256_mul_pd(_mm256_sub_pd(_mm256_load_pd(rootHi_), o), i);
    // Of finite values (no lane is NaN) the order of the minima and maxima does not matter.
    const __m256d entries = _mm256_min_pd(lo, hi);
    const __m256d exits = _mm256_max_pd(lo, hi);
    __m128d in = _mm_max_pd(_mm256_castpd256_pd128(entries), _mm256_extractf128_pd(entries, 1));
    __m128d out = _mm_min_pd(_mm256_castpd256_pd128(exits), _mm256_extractf128_pd(exits, 1));
    // (The fourth lane's entry is 0, the clamp's zero: a zero of either sign comes out as 0.)
    in = _mm_max_sd(in, _mm_unpackhi_pd(in, in));
    out = _mm_min_sd(out, _mm_unpackhi_pd(out, out));
    const double start = _mm_cvtsd_f64(in);
    if (!(start <= _mm_cvtsd_f64(out))) return -1;

    WalkStart from;
    const __m256d at = _mm256_add_pd(o, _mm256_mul_pd(_mm256_set1_pd(start), d));
    // Lane 3 of both is left as it comes (the start and 1): the AVX2 walk reads lanes 0-2 and
    // writes its own values over the fourth, so clearing it took three instructions of every
    // cast for nothing.
    _mm_store_ps(from.so, _mm256_cvtpd_ps(at));
    _mm_store_ps(from.inv, _mm256_cvtpd_ps(i));
    from.start = start;
    // floatBelow(-start) for a start of 0 or after, whose magnitude is the start itself: the
    // same operations, each negated.
    from.behind = -static_cast<float>(start + start * 1e-6 + 1e-30);
    const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), o);
    __m128d largest = _mm_max_pd(_mm256_castpd256_pd128(size), _mm256_extractf128_pd(size, 1));
    largest = _mm_max_sd(largest, _mm_unpackhi_pd(largest, largest));
    const double originScale = _mm_cvtsd_f64(largest);
    from.margin = walkMargin(originScale);
    from.originScale = originScale;
    return walkWide(from, origin, direction, of, df, hit);
}
#endif
