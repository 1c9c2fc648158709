#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/vector2.h"
#include "geometry/curve_point2.h"

// What normalising an outline (InputProfile2::normalizeCurves) makes of one quadratic piece and of
// one joint, for readers that build their curves in that form directly. Inline: a font's outlines
// call both for every piece.

// A joint is smooth when its handles' unit vectors differ by less than 0.01. This is the least
// square whose rounded root reaches 0.01 (one step below 0.01 * 0.01): the distance is below
// 0.01 exactly when its square is below this, so the test needs no root.
inline constexpr double kSmoothJointSquare = 0x1.a36e2eb1c432cp-14;

#if defined(__SSE2__)
namespace outline_joints_detail {

// A constant in both lanes, made once and kept where it can be read in one step: a loop that has
// no register left to hold it would otherwise build it again at every step from the scalar (a
// load and a shuffle), which the compiler may not do with a value it cannot see through.
[[gnu::always_inline]] inline __m128d bothLanes(double value) {
    __m128d pair = _mm_set1_pd(value);
    __asm__("" : "+x"(pair));
    return pair;
}

// raiseQuadratic's usual case, on x and y side by side (each lane's operations the scalar ones,
// in the same order): false, with nothing written, when an end lies at the control point or a
// square is no number.
[[gnu::always_inline]] inline bool raiseQuadraticPairs(__m128d p0, __m128d p1, __m128d p2,
                                                       __m128d& h1, __m128d& h2) {
    const __m128d d1 = _mm_sub_pd(p1, p0);
    const __m128d d2 = _mm_sub_pd(p1, p2);
    const __m128d q1 = _mm_mul_pd(d1, d1);
    const __m128d q2 = _mm_mul_pd(d2, d2);
    // (s1, s2): each x * x + y * y.
    const __m128d squares = _mm_add_pd(_mm_unpacklo_pd(q1, q2), _mm_unpackhi_pd(q1, q2));
    if (_mm_movemask_pd(_mm_cmpgt_pd(squares, _mm_setzero_pd())) != 3) [[unlikely]]
        return false;
    const __m128d len = _mm_sqrt_pd(squares);
    const __m128d inv = _mm_div_pd(bothLanes(1.0), len);
    const __m128d reach = _mm_mul_pd(len, bothLanes(2.0 / 3.0));
    const __m128d u1 = _mm_mul_pd(d1, _mm_unpacklo_pd(inv, inv));
    const __m128d u2 = _mm_mul_pd(d2, _mm_unpackhi_pd(inv, inv));
    h1 = _mm_add_pd(p0, _mm_mul_pd(u1, _mm_unpacklo_pd(reach, reach)));
    h2 = _mm_add_pd(p2, _mm_mul_pd(u2, _mm_unpackhi_pd(reach, reach)));
    return true;
}

}  // namespace outline_joints_detail
#endif

// The two handles of the cubic a quadratic Bezier piece (p0, control p1, p2) is raised to: each
// two thirds of the way from its end towards the control point, along the unit vector and by the
// length Vector2::normalized and length give (an end at the control point stays where it is).
// Both roots and both divisions are taken in one pair of vector instructions: the same correctly
// rounded operations, half the time of a font's outlines spent waiting for them. Always inlined,
// so that a loop raising many pieces has the roots and divisions of several under way at once.
[[gnu::always_inline]] inline void raiseQuadratic(const Vector2& p0, const Vector2& p1,
                                                  const Vector2& p2, Vector2& h1, Vector2& h2) {
#if defined(__SSE2__)
    static_assert(sizeof(Vector2) == 2 * sizeof(double));
    __m128d out1;
    __m128d out2;
    if (outline_joints_detail::raiseQuadraticPairs(_mm_loadu_pd(&p0.x), _mm_loadu_pd(&p1.x),
                                                   _mm_loadu_pd(&p2.x), out1, out2)) [[likely]] {
        _mm_storeu_pd(&h1.x, out1);
        _mm_storeu_pd(&h2.x, out2);
        return;
    }
#endif
    const Vector2 d1 = p1 - p0;
    const Vector2 d2 = p1 - p2;
    const double s1 = d1.x * d1.x + d1.y * d1.y;
    const double s2 = d2.x * d2.x + d2.y * d2.y;
    auto twoThirdsToward = [](const Vector2& end, const Vector2& d, double l2) {
        if (!(l2 > 0.0)) return end + d * 0.0;
        const double len = std::sqrt(l2);
        const double inv = 1.0 / len;
        return end + Vector2{d.x * inv, d.y * inv} * (len * (2.0 / 3.0));
    };
    h1 = twoThirdsToward(p0, d1, s1);
    h2 = twoThirdsToward(p2, d2, s2);
}

namespace outline_joints_detail {

// |u - w|^2 = 2 - 2 cos a for unit vectors u, w at angle a, so the bound on the square is a bound
// on cos^2 a (cos a > 0): (1 - bound / 2)^2. The unit vectors and their distance are rounded a few
// units of 1e-16; a cosine whose square lies outside this much of the bound, either way, gives
// the same type however the distance is rounded.
inline constexpr double kSmoothCosineSquare =
    (1.0 - kSmoothJointSquare / 2.0) * (1.0 - kSmoothJointSquare / 2.0);
inline constexpr double kCosineMargin = 1e-8;
inline constexpr double kSurelySmooth = kSmoothCosineSquare * (1.0 + kCosineMargin);
inline constexpr double kSurelyCorner = kSmoothCosineSquare * (1.0 - kCosineMargin);
// Squared lengths between these keep the products below far from underflow and overflow.
inline constexpr double kLeastSquare = 1e-150;
inline constexpr double kGreatestSquare = 1e150;

// The type from the distance of the unit vectors themselves, roots and divisions as written.
inline int16_t jointHandleTypeByUnitVectors(const Vector2& out, const Vector2& in) {
    const Vector2 d = out.normalized() - in.normalized();
    // A length that is no number or not positive counts as 0.
    const double d2 = d.x * d.x + d.y * d.y;
    return !(d2 > 0.0) || d2 < kSmoothJointSquare ? CurvePoint2::HANDLE_FIXED
                                                  : CurvePoint2::HANDLE_BROKEN;
}

}  // namespace outline_joints_detail

// The bounds of the squared lengths jointHandleType's cosine test takes, both lanes each: made
// once by a loop that types many joints, which would otherwise build them at every joint.
struct JointSquareBounds {
#if defined(__SSE2__)
    __m128d least = outline_joints_detail::bothLanes(outline_joints_detail::kLeastSquare);
    __m128d greatest = outline_joints_detail::bothLanes(outline_joints_detail::kGreatestSquare);
#endif
};

// The type both handles of a joint take: HANDLE_FIXED when the handle leaves the anchor in the
// direction the partner handle arrives from (unit vectors within 0.01), HANDLE_BROKEN otherwise.
// Swapping handle and partner gives the same type. Decided from the cosine of the angle, without
// a root, unless the joint lies within a hair of the bound or its handles are of no length, no
// number or out of scale; those are decided from the unit vectors.
[[gnu::always_inline]] inline int16_t jointHandleType(
    const Vector2& handle, const Vector2& anchor, const Vector2& partner,
    const JointSquareBounds& bounds = JointSquareBounds{}) {
    using namespace outline_joints_detail;
#if defined(__SSE2__)
    // x and y side by side, as raiseQuadratic takes them: the scalar operations, in their order.
    const __m128d a = _mm_loadu_pd(&anchor.x);
    const __m128d o = _mm_sub_pd(_mm_loadu_pd(&handle.x), a);
    const __m128d i = _mm_sub_pd(a, _mm_loadu_pd(&partner.x));
    const __m128d oSquares = _mm_mul_pd(o, o);
    const __m128d iSquares = _mm_mul_pd(i, i);
    // (oo, ii): each x * x + y * y.
    const __m128d squares =
        _mm_add_pd(_mm_unpacklo_pd(oSquares, iSquares), _mm_unpackhi_pd(oSquares, iSquares));
    const __m128d inRange =
        _mm_and_pd(_mm_cmpgt_pd(squares, bounds.least), _mm_cmplt_pd(squares, bounds.greatest));
    const bool inScale = _mm_movemask_pd(inRange) == 3;
    const __m128d products = _mm_mul_pd(o, i);
    const double oi = _mm_cvtsd_f64(_mm_add_sd(products, _mm_unpackhi_pd(products, products)));
    const double oo = _mm_cvtsd_f64(squares);
    const double ii = _mm_cvtsd_f64(_mm_unpackhi_pd(squares, squares));
#else
    const Vector2 out = handle - anchor;
    const Vector2 in = anchor - partner;
    const double oo = out.x * out.x + out.y * out.y;
    const double ii = in.x * in.x + in.y * in.y;
    const double oi = out.x * in.x + out.y * in.y;
    const bool inScale =
        oo > kLeastSquare && oo < kGreatestSquare && ii > kLeastSquare && ii < kGreatestSquare;
    (void)bounds;
#endif
    if (inScale) [[likely]] {
        // At a right angle or more the unit vectors are about sqrt(2) apart.
        if (!(oi > 0.0)) return CurvePoint2::HANDLE_BROKEN;
        const double cos2 = oi * oi;
        const double lengths2 = oo * ii;
        if (cos2 > kSurelySmooth * lengths2) return CurvePoint2::HANDLE_FIXED;
        if (cos2 < kSurelyCorner * lengths2) return CurvePoint2::HANDLE_BROKEN;
    }
#if defined(__SSE2__)
    Vector2 out;
    Vector2 in;
    _mm_storeu_pd(&out.x, o);
    _mm_storeu_pd(&in.x, i);
#endif
    return jointHandleTypeByUnitVectors(out, in);
}
