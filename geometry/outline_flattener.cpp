#include "geometry/outline_flattener.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/math_constants.h"
#include "geometry/corner_modifier.h"
#include "geometry/shape2_db.h"

namespace outline_flattener_detail {

// Room the gathering lists start with.
constexpr int kContourRoom = 512;
constexpr int kCurveRoom = 64;
// A closed curve whose ends lie farther apart than this gets its first point again at the end.
constexpr double kCloseGap = 0.01;
// Adaptive refinement stops adding samples to one curve beyond this many.
constexpr size_t kMaxBezierSamples = size_t{1} << 16;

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

// The unit normal of the line through a and b; a near-zero chord stands for a vertical line.
Vector2 lineNormal(const Vector2& a, const Vector2& b) {
    const Vector2 d = b - a;
    return Vector2::dot(d, d) <= 1e-5 ? Vector2{1, 0} : perpendicular(d).normalized();
}

// Distance of p from the line through a and b.
double distanceFromLine(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 m = lineNormal(a, b);
    return std::fabs(Vector2::dot(m, p) - Vector2::dot(m, a));
}

// distanceFromLine against the tolerance: -1 nearer, 1 farther, 0 equal or not a number.
[[gnu::noinline]] int exactSideOfBand(const Vector2& p, const Vector2& a, const Vector2& b,
                                      double tol) {
    const double distance = distanceFromLine(p, a, b);
    if (distance < tol) return -1;
    return distance > tol ? 1 : 0;
}

// Where points lie against the band of half-width tol round a line through two others: -1 inside
// (distanceFromLine < tol), 1 outside (> tol), 0 on its edge or not a number. The cross product
// tells most points apart without a square root; those within rounding of the edge take the
// exact distance, so the answer is always that of distanceFromLine.
class Band {
  public:
    // reach bounds |x| + |y| of every point measured (a curve's control points bound its
    // samples); not a number when there is no bound.
    Band(double tol, double reach) : tol_(tol) {
        // Far wider than the rounding of either distance, relative to the sizes involved: the
        // point, the line's first point and their difference, within 4 reach on both axes
        // together (twice that leaves room for the rounding of the samples).
        constexpr double kSlack = 1e-12;
        // Below this every product of the test stays finite.
        constexpr double kLargestScale = 1e60;
        const double scale = 8.0 * reach + tol;
        fast_ = scale < kLargestScale;
        const double lo = tol - kSlack * scale;
        const double hi = tol + kSlack * scale;
        inside2_ = lo > 0.0 ? lo * lo : -1.0;
        outside2_ = hi * hi;
    }
    double tol() const { return tol_; }
    // Of p against the line through a and b.
    [[gnu::always_inline]] int side(const Vector2& p, const Vector2& a, const Vector2& b) const {
        const Vector2 d = b - a;
        const double d2 = Vector2::dot(d, d);
        if (fast_ && d2 > 1e-5) {
            const Vector2 ap = p - a;
            const double cross = d.x * ap.y - d.y * ap.x;
            const double c2 = cross * cross;
            if (c2 < inside2_ * d2) return -1;
            if (c2 > outside2_ * d2) return 1;
        }
        return exactSideOfBand(p, a, b, tol_);
    }

  private:
    double tol_;
    bool fast_ = false;
    double inside2_ = -1.0;  // squared inner edge, or negative when nothing is surely inside
    double outside2_ = 0.0;
};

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

// Two-lane doubles where the machine has them: each lane does the scalar code's operations in
// the same order, so the results are the same bits.
#if defined(__SSE2__)
using Lanes = __m128d;
inline Lanes lanes(double a, double b) {
    return _mm_set_pd(b, a);
}
inline Lanes lanes(double a) {
    return _mm_set1_pd(a);
}
#endif

// One adaptive sample of a Bezier curve: the point, the chord its normal comes from, its
// parameter, and the refinement's bookkeeping.
struct Sample {
    Vector2 point;
    Vector2 chord;
    double t = 0.0;
    bool marked = false;       // strays from its neighbours' chord
    bool moved = false;        // a neighbour is new since the mark was taken
    bool splitBefore = false;  // the gap before it is halved in the coming pass
};

// Samples over storage that only grows, so that refinement passes neither allocate nor initialise.
class SampleList {
  public:
    size_t size() const { return count_; }
    Sample* data() { return room_.data(); }
    const Sample* data() const { return room_.data(); }
    Sample& operator[](size_t i) { return room_[i]; }
    const Sample& operator[](size_t i) const { return room_[i]; }
    void clear() { count_ = 0; }
    // Room for n samples; the count stays.
    Sample* reserve(size_t n) {
        if (room_.size() < n) room_.resize(std::max(n, 2 * room_.size()));
        return room_.data();
    }
    void setCount(size_t n) { count_ = n; }
    Sample& pushNew() {
        reserve(count_ + 1);
        return room_[count_++];
    }
    void pop() { --count_; }

  private:
    std::vector<Sample> room_;
    size_t count_ = 0;
};

// Samples of one Bezier curve, written in place (a sample built aside and copied in would be read
// back before its parts are written through). The usual cubic runs de Casteljau's reduction with x
// and y in the two lanes, the same operations in the same order as Curve2::evaluateBezier.
class SampleEvaluator {
  public:
    // The control points are checked and measured as they load.
    [[gnu::always_inline]] explicit SampleEvaluator(const Curve2& curve) : curve_(curve) {
        const CurvePoint2* p = curve.points.data();
        const int n = curve.pointCount();
#if defined(__SSE2__)
        const Lanes magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        const Lanes limit = lanes(kMaxFlattenCoordinate);
        Lanes fine;
        Lanes most;
        cubic_ = n == 4;
        if (cubic_) {
            p_[0] = _mm_loadu_pd(&p[0].x);
            p_[1] = _mm_loadu_pd(&p[1].x);
            p_[2] = _mm_loadu_pd(&p[2].x);
            p_[3] = _mm_loadu_pd(&p[3].x);
            const Lanes m0 = _mm_and_pd(p_[0], magnitude);
            const Lanes m1 = _mm_and_pd(p_[1], magnitude);
            const Lanes m2 = _mm_and_pd(p_[2], magnitude);
            const Lanes m3 = _mm_and_pd(p_[3], magnitude);
            // Each compared for itself: the largest of them would hide a NaN.
            fine = _mm_and_pd(_mm_and_pd(_mm_cmple_pd(m0, limit), _mm_cmple_pd(m1, limit)),
                              _mm_and_pd(_mm_cmple_pd(m2, limit), _mm_cmple_pd(m3, limit)));
            most = _mm_max_pd(_mm_max_pd(m0, m1), _mm_max_pd(m2, m3));
        } else {
            fine = _mm_cmpeq_pd(limit, limit);
            most = lanes(0.0);
            for (int k = 0; k < n; ++k) {
                const Lanes size = _mm_and_pd(_mm_loadu_pd(&p[k].x), magnitude);
                fine = _mm_and_pd(fine, _mm_cmple_pd(size, limit));
                most = _mm_max_pd(most, size);
            }
        }
        usable_ = _mm_movemask_pd(fine) == 3;
        const double reach = _mm_cvtsd_f64(_mm_add_sd(most, _mm_unpackhi_pd(most, most)));
#else
        usable_ = true;
        double mostX = 0.0;
        double mostY = 0.0;
        for (int k = 0; k < n; ++k) {
            usable_ = usable_ && std::fabs(p[k].x) <= kMaxFlattenCoordinate &&
                      std::fabs(p[k].y) <= kMaxFlattenCoordinate;
            mostX = std::max(mostX, std::fabs(p[k].x));
            mostY = std::max(mostY, std::fabs(p[k].y));
        }
        const double reach = mostX + mostY;
#endif
        reach_ = usable_ ? reach : std::numeric_limits<double>::quiet_NaN();
    }
    // Every control point within kMaxFlattenCoordinate (none not a number).
    bool usable() const {
        return usable_;
    }
    // Bounds |x| + |y| of every point of the curve; not a number unless usable.
    double reach() const {
        return reach_;
    }
    void into(Sample& s, double t) const {
#if defined(__SSE2__)
        if (cubic_) {
            intoCubic(s, t);
            return;
        }
#endif
        s.t = t;
        s.marked = false;
        s.moved = true;
        s.point = curve_.evaluateBezier(t, &s.chord);
    }
    // into for a curve of four points.
    [[gnu::always_inline]] void intoCubic(Sample& s, double t) const {
#if defined(__SSE2__)
        s.t = t;
        s.marked = false;
        s.moved = true;
        {
            const Lanes tt = lanes(t);
            const Lanes ss = lanes(1.0 - t);
            const Lanes a0 = _mm_add_pd(_mm_mul_pd(p_[0], ss), _mm_mul_pd(p_[1], tt));
            const Lanes a1 = _mm_add_pd(_mm_mul_pd(p_[1], ss), _mm_mul_pd(p_[2], tt));
            const Lanes a2 = _mm_add_pd(_mm_mul_pd(p_[2], ss), _mm_mul_pd(p_[3], tt));
            const Lanes q0 = _mm_add_pd(_mm_mul_pd(a0, ss), _mm_mul_pd(a1, tt));
            const Lanes q1 = _mm_add_pd(_mm_mul_pd(a1, ss), _mm_mul_pd(a2, tt));
            _mm_storeu_pd(&s.chord.x, _mm_sub_pd(q1, q0));
            _mm_storeu_pd(&s.point.x, _mm_add_pd(_mm_mul_pd(q0, ss), _mm_mul_pd(q1, tt)));
        }
#else
        into(s, t);
#endif
    }

  private:
    const Curve2& curve_;
    bool usable_ = false;
    double reach_ = 0.0;
#if defined(__SSE2__)
    bool cubic_ = false;
    Lanes p_[4];
#endif
};

// Working lists reused from curve to curve and shape to shape, so that one outline allocates them
// once.
struct Scratch {
    SampleList samples;
    // Samples dropped since the last one kept in the first pass.
    std::vector<Vector2> dropped;
    DynArray<Vector2> contourPoints{kContourRoom, kContourRoom};
    DynArray<Vector2> contourNormals{kContourRoom, kContourRoom};
    DynArray<Vector2> curvePoints{kCurveRoom, kCurveRoom};
    DynArray<Vector2> curveNormals{kCurveRoom, kCurveRoom};
    std::vector<double> u;
    std::vector<int32_t> pointIdx;
    std::vector<int32_t> normalIdx;
    std::vector<int32_t> texIdx;
    // The store of the last shape, and the same when it is our own (which takes whole contours
    // at once).
    Geo2Interface* store = nullptr;
    Shape2DB* db = nullptr;
};

// Whether the middle of the last three samples may go: it and every sample dropped before it in
// its place lie within the tolerance of the chord from the sample kept before them to the newest.
// Measuring the dropped ones too keeps a chord from creeping round a bend (or a whole loop) one
// small step at a time.
bool middleMayGo(const Vector2& kept, const Vector2& middle, const Vector2& newest,
                 std::span<const Vector2> dropped, const Band& band) {
    if (band.side(middle, kept, newest) >= 0) return false;
    if (dropped.empty()) return true;
    const Vector2 m = lineNormal(kept, newest);
    const double base = Vector2::dot(m, kept);
    for (const Vector2& p : dropped) {
        if (!(std::fabs(Vector2::dot(m, p) - base) < band.tol())) return false;
    }
    return true;
}

// The first pass over any control polygon.
void firstPass(const SampleEvaluator& eval, int n, const Band& band, Scratch& scratch) {
    SampleList& samples = scratch.samples;
    std::vector<Vector2>& dropped = scratch.dropped;
    dropped.clear();
    for (int i = 0; i < n; ++i) {
        eval.into(samples.pushNew(), static_cast<double>(i) / (n - 1));
        const size_t c = samples.size();
        if (c <= 2) continue;
        if (middleMayGo(samples[c - 3].point, samples[c - 2].point, samples[c - 1].point, dropped,
                        band)) {
            dropped.push_back(samples[c - 2].point);
            samples[c - 2] = samples[c - 1];
            samples.pop();
        } else {
            dropped.clear();
        }
    }
}

// firstPass for the usual cubic: its four samples at 0, 1/3, 2/3 and 1 all go in first, and the
// dropped ones are then closed up. A kept middle sample whose band test against its final
// neighbours was already taken keeps the answer as its mark, so refinement does not repeat it.
[[gnu::always_inline]] inline void firstPassCubic(const SampleEvaluator& eval, const Band& band,
                                                  SampleList& samples) {
    Sample* s = samples.reserve(4);
    // At i / 3 for i = 0 ... 3, as firstPass computes them.
    eval.intoCubic(s[0], 0.0);
    eval.intoCubic(s[1], 1.0 / 3);
    eval.intoCubic(s[2], 2.0 / 3);
    eval.intoCubic(s[3], 1.0);
    const int side1 = band.side(s[1].point, s[0].point, s[2].point);
    if (side1 < 0) {
        // Sample 1 is gone; sample 2 follows when both lie near the chord of the whole curve.
        const int side2 = band.side(s[2].point, s[0].point, s[3].point);
        if (side2 < 0 && band.side(s[1].point, s[0].point, s[3].point) < 0) {
            s[1] = s[3];
            samples.setCount(2);
        } else {
            // Sample 2 stays, between the same neighbours as in its test.
            s[1] = s[2];
            s[2] = s[3];
            s[1].marked = side2 > 0;
            s[1].moved = false;
            samples.setCount(3);
        }
        return;
    }
    const int side2 = band.side(s[2].point, s[1].point, s[3].point);
    if (side2 < 0) {
        s[2] = s[3];
        samples.setCount(3);
    } else {
        s[1].marked = side1 > 0;
        s[1].moved = false;
        s[2].marked = side2 > 0;
        s[2].moved = false;
        samples.setCount(4);
    }
}

// Whether the gap from a to b is halved: one of them is marked, and the middle parameter still
// splits it (rounding ends the refinement otherwise). Noted on b.
[[gnu::always_inline]] inline size_t markGap(const Sample& a, Sample& b) {
    bool split = false;
    if (a.marked || b.marked) {
        const double mid = (a.t + b.t) * 0.5;
        split = mid > a.t && mid < b.t;
    }
    b.splitBefore = split;
    return split ? 1 : 0;
}

// Refinement: halve the parameter step on both sides of every sample that strays from the chord of
// its neighbours, until none does. A sample whose neighbours stayed the same keeps its mark.
//
// Each pass is built in place from the back, so the samples before its first new one stay where
// they are; a sample is measured as soon as both its new neighbours are in place, and the gaps of
// the next pass are settled with it.
template <bool kCubic>
[[gnu::always_inline]] inline void refine(const SampleEvaluator& eval, const Band& band,
                                          SampleList& samples) {
    const auto into = [&eval](Sample& sample, double t) {
        if constexpr (kCubic) {
            eval.intoCubic(sample, t);
        } else {
            eval.into(sample, t);
        }
    };
    size_t c = samples.size();
    Sample* s = samples.data();
    s[0].marked = false;
    s[c - 1].marked = false;
    size_t splits = 0;
    for (size_t j = 1; j < c; ++j) {
        if (j + 1 < c && s[j].moved) {
            s[j].marked = band.side(s[j].point, s[j - 1].point, s[j + 1].point) > 0;
        }
        s[j].moved = false;
        splits += markGap(s[j - 1], s[j]);
    }
    for (;;) {
        // A runaway curve gets new samples in its first gaps only, up to the limit.
        const size_t room = c < kMaxBezierSamples ? kMaxBezierSamples - c : 0;
        const size_t added = std::min(splits, room);
        if (added == 0) break;
        s = samples.reserve(c + added);
        const size_t n = c + added;
        samples.setCount(n);
        if (added == c - 1) {
            // Every gap halved, the usual early pass: old samples at the even places, and every
            // sample but the ends measured anew.
            for (size_t k = c - 1; k > 0; --k) {
                s[2 * k] = s[k];
                into(s[2 * k - 1], (s[k - 1].t + s[2 * k].t) * 0.5);
            }
            splits = 0;
            for (size_t j = 1; j + 1 < n; ++j) {
                s[j].marked = band.side(s[j].point, s[j - 1].point, s[j + 1].point) > 0;
                s[j].moved = false;
                splits += markGap(s[j - 1], s[j]);
            }
            splits += markGap(s[n - 2], s[n - 1]);
            c = n;
            continue;
        }
        // Samples from w on are in their new places; w meets k + 1 once no gap below k is halved.
        size_t w = n;
        size_t gap = splits;  // 1-based, counting from the front
        splits = 0;
        size_t k = c - 1;
        for (; w > k + 1; --k) {
            const bool split = s[k].splitBefore && gap-- <= added;
            s[--w] = s[k];
            Sample& b = s[w];
            if (split) {
                s[k - 1].moved = true;
                Sample& mid = s[w - 1];
                into(mid, (s[k - 1].t + b.t) * 0.5);
                if (w + 1 < n) b.marked = band.side(b.point, mid.point, s[w + 1].point) > 0;
                b.moved = false;
                mid.marked = band.side(mid.point, s[k - 1].point, b.point) > 0;
                mid.moved = false;
                if (w + 1 < n) splits += markGap(b, s[w + 1]);
                splits += markGap(mid, b);
                --w;
            } else {
                if (b.moved) {
                    b.marked = band.side(b.point, s[k - 1].point, s[w + 1].point) > 0;
                    b.moved = false;
                }
                if (w + 1 < n) splits += markGap(b, s[w + 1]);
            }
        }
        // s[k] stays in place, with a new neighbour after it; the gaps before it were not halved
        // and, their marks unchanged, are not halved next either.
        if (k > 0 && s[k].moved) {
            s[k].marked = band.side(s[k].point, s[k - 1].point, s[k + 1].point) > 0;
        }
        s[k].moved = false;
        splits += markGap(s[k], s[k + 1]);
        if (k > 0) splits += markGap(s[k - 1], s[k]);
        c = n;
    }
}

// Adaptive samples of a Bezier curve of at least four points into scratch.samples.
[[gnu::always_inline]] inline void sampleBezier(const SampleEvaluator& eval, int n, double tol,
                                                Scratch& scratch) {
    scratch.samples.clear();
    const Band band(tol, eval.reach());
    // Samples at the control points' parameters; a middle sample close to the chord of its
    // neighbours is dropped at once.
    if (n == 4) {
        firstPassCubic(eval, band, scratch.samples);
        refine<true>(eval, band, scratch.samples);
    } else {
        firstPass(eval, n, band, scratch);
        refine<false>(eval, band, scratch.samples);
    }
}

// The direction turned a quarter counter-clockwise and made unit length, the operations of
// Vector2::normalized without the call (a zero vector stays as it is).
[[gnu::always_inline]] inline Vector2 unitNormal(const Vector2& d) {
    const double x = -d.y;
    const double y = d.x;
    const double l2 = x * x + y * y;
    if (!(l2 > 0.0)) return {x, y};
    const double inv = 1.0 / std::sqrt(l2);
    return {x * inv, y * inv};
}

// The points of samples [from, c) and their unit normals as bezierNormal gives them (from the
// chord, or from `ends` where the chord vanishes), at the same indices.
void sampleOutput(const Sample* s, int from, int c, const Vector2& ends, Vector2* points,
                  Vector2* normals) {
    int i = from;
#if defined(__SSE2__)
    const Lanes signBit = lanes(-0.0);
    const Lanes zero = lanes(0.0);
    const Lanes vanish = lanes(Curve2::kTangentEpsilon2);
    const Lanes endsX = lanes(-ends.y);
    const Lanes endsY = lanes(ends.x);
    for (; i + 1 < c; i += 2) {
        _mm_storeu_pd(&points[i].x, _mm_loadu_pd(&s[i].point.x));
        _mm_storeu_pd(&points[i + 1].x, _mm_loadu_pd(&s[i + 1].point.x));
        const Lanes a = _mm_loadu_pd(&s[i].chord.x);
        const Lanes b = _mm_loadu_pd(&s[i + 1].chord.x);
        // The chords turned a quarter: (-y, x).
        Lanes x = _mm_xor_pd(_mm_unpackhi_pd(a, b), signBit);
        Lanes y = _mm_unpacklo_pd(a, b);
        Lanes l2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
        const Lanes ends2 = _mm_cmplt_pd(l2, vanish);
        if (_mm_movemask_pd(ends2) != 0) [[unlikely]] {
            x = _mm_or_pd(_mm_and_pd(ends2, endsX), _mm_andnot_pd(ends2, x));
            y = _mm_or_pd(_mm_and_pd(ends2, endsY), _mm_andnot_pd(ends2, y));
            l2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
        }
        const Lanes inv = _mm_div_pd(lanes(1.0), _mm_sqrt_pd(l2));
        const Lanes keep = _mm_cmpgt_pd(l2, zero);
        const Lanes ux = _mm_or_pd(_mm_and_pd(keep, _mm_mul_pd(x, inv)), _mm_andnot_pd(keep, x));
        const Lanes uy = _mm_or_pd(_mm_and_pd(keep, _mm_mul_pd(y, inv)), _mm_andnot_pd(keep, y));
        _mm_storeu_pd(&normals[i].x, _mm_unpacklo_pd(ux, uy));
        _mm_storeu_pd(&normals[i + 1].x, _mm_unpackhi_pd(ux, uy));
    }
#endif
    for (; i < c; ++i) {
        points[i] = s[i].point;
        const Vector2& chord = s[i].chord;
        normals[i] =
            unitNormal(Vector2::dot(chord, chord) < Curve2::kTangentEpsilon2 ? ends : chord);
    }
}

// Texture u of every point: 1 at the first, falling by arc length to 0 at the last. Points that all
// coincide fall evenly by index instead.
void texU(const DynArray<Vector2>& points, int n, std::vector<double>& u) {
    u.resize(static_cast<size_t>(n));
    if (n == 0) return;
    const Vector2* p = points.data();
    double* out = u.data();
    // The segment lengths (distance2D), then their running sums; the last sum is the whole length.
    int i = 1;
#if defined(__SSE2__)
    for (; i + 1 < n; i += 2) {
        const Lanes a = _mm_loadu_pd(&p[i - 1].x);
        const Lanes b = _mm_loadu_pd(&p[i].x);
        const Lanes c = _mm_loadu_pd(&p[i + 1].x);
        const Lanes ab = _mm_sub_pd(a, b);
        const Lanes bc = _mm_sub_pd(b, c);
        const Lanes dx = _mm_unpacklo_pd(ab, bc);
        const Lanes dy = _mm_unpackhi_pd(ab, bc);
        const Lanes l2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        const Lanes len = _mm_and_pd(_mm_cmpgt_pd(l2, lanes(0.0)), _mm_sqrt_pd(l2));
        _mm_storeu_pd(out + i, len);
    }
#endif
    for (; i < n; ++i)
        out[i] = distance2D(p[i - 1], p[i]);
    double s = 0.0;
    for (i = 1; i < n; ++i) {
        s += out[i];
        out[i] = s;
    }
    const double total = s;
    out[0] = 1.0;
    if (!(total > 0.0)) {
        for (i = 1; i < n; ++i)
            out[i] = 1.0 - static_cast<double>(i) / (n - 1);
        return;
    }
    i = 1;
#if defined(__SSE2__)
    for (; i + 1 < n; i += 2) {
        const Lanes q = _mm_div_pd(_mm_loadu_pd(out + i), lanes(total));
        _mm_storeu_pd(out + i, _mm_sub_pd(lanes(1.0), q));
    }
#endif
    for (; i < n; ++i)
        out[i] = 1.0 - out[i] / total;
}

// Writes the first n gathered points as one contour.
int emitContour(Geo2Interface* store, const DynArray<Vector2>& points,
                const DynArray<Vector2>& normals, int n, int type, int shapeNumber,
                Scratch& scratch) {
    texU(points, n, scratch.u);
    // Our own store takes the whole contour at once, as the adders would leave it.
    if (scratch.store != store) {
        scratch.store = store;
        scratch.db = dynamic_cast<Shape2DB*>(store);
    }
    if (Shape2DB* db = scratch.db) {
        return db->addFlattenedContour(type, shapeNumber, n, points.data(), normals.data(),
                                       scratch.u.data()) < 0
                   ? -1
                   : 0;
    }
    const size_t count = static_cast<size_t>(n);
    scratch.pointIdx.resize(count);
    scratch.normalIdx.resize(count);
    scratch.texIdx.resize(count);
    for (size_t i = 0; i < count; ++i) {
        scratch.pointIdx[i] = store->addPoint(points[static_cast<int>(i)]);
        scratch.normalIdx[i] = store->addNormal(normals[static_cast<int>(i)]);
    }
    for (size_t i = 0; i < count; ++i)
        scratch.texIdx[i] = store->addTexCoord({scratch.u[i], 0.0});
    const int index = store->addContour(type, shapeNumber, n, scratch.pointIdx.data(), n,
                                        scratch.normalIdx.data(), n, scratch.texIdx.data());
    return index < 0 ? -1 : 0;
}

// The adaptive samples as points and normals.
void bezierOutput(const Curve2& curve, const SampleList& samples, DynArray<Vector2>& points,
                  DynArray<Vector2>& normals) {
    const int c = static_cast<int>(samples.size());
    points.setCount(c);
    normals.setCount(c);
    for (int i = 0; i < c; ++i) {
        const Sample& s = samples[static_cast<size_t>(i)];
        points[i] = s.point;
        normals[i] = curve.bezierNormal(s.chord);
    }
    closeIfNeeded(curve, points, normals);
}

int flattenBezierWith(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
                      DynArray<Vector2>& normals, Scratch& scratch) {
    points.setCount(0);
    normals.setCount(0);
    if (isDegenerate(curve)) return 0;
    const SampleEvaluator eval(curve);
    sampleBezier(eval, curve.pointCount(), clampTolerance(tolerance), scratch);
    bezierOutput(curve, scratch.samples, points, normals);
    return 0;
}

// One curve of a shape into its own lists, as the shape's mode asks. -1 for an unknown type.
int flattenShapeCurve(const Curve2& curve, bool fixed, double tolerance, int stepCount,
                      DynArray<Vector2>& points, DynArray<Vector2>& normals, Scratch& scratch) {
    switch (curve.type) {
        case Curve2::Linear:
            return fixed ? flattenLinearFixed(curve, stepCount, points, normals, true)
                         : flattenLinear(curve, points, normals);
        case Curve2::Bezier:
            return fixed ? flattenBezierFixed(curve, stepCount, points, normals)
                         : flattenBezierWith(curve, tolerance, points, normals, scratch);
        case Curve2::Empty:
            points.setCount(0);
            normals.setCount(0);
            return 0;
        default:
            return -1;
    }
}

// Control points within the range the flatteners can measure without overflow (NaN fails too).
bool hasUsableCoordinates(const Curve2& curve) {
    // Without a branch per point: nearly every curve passes.
    const CurvePoint2* p = curve.points.data();
    const int n = curve.pointCount();
    int i = 0;
#if defined(__SSE2__)
    const Lanes magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const Lanes limit = lanes(kMaxFlattenCoordinate);
    Lanes usable = _mm_cmpeq_pd(limit, limit);
    for (; i < n; ++i) {
        const Lanes xy = _mm_and_pd(_mm_loadu_pd(&p[i].x), magnitude);
        usable = _mm_and_pd(usable, _mm_cmple_pd(xy, limit));
    }
    if (_mm_movemask_pd(usable) != 3) return false;
#endif
    bool fine = true;
    for (; i < n; ++i) {
        fine &= std::fabs(p[i].x) <= kMaxFlattenCoordinate;
        fine &= std::fabs(p[i].y) <= kMaxFlattenCoordinate;
    }
    return fine;
}

struct ShapeRequest {
    bool fixed = false;
    double tolerance = 1.0;
    int stepCount = 1;
    double shadingAngle = 0.0;
    bool keepJointPoints = false;
};

// Whether two normals meet at less than the shading angle, as angleBetween decides it. Squared
// cosines settle all but the joints within a hair of the angle, which take the arc cosine.
class JointTest {
  public:
    explicit JointTest(double shadingAngle) : angle_(shadingAngle) {
        if (shadingAngle > 0.0 && shadingAngle < 80.0) {
            const double c = std::cos(shadingAngle * kDegreePi / 180.0);
            smoothAbove2_ = (c + kMargin) * (c + kMargin);
            hardBelow2_ = (c - kMargin) * (c - kMargin);
            shortcut_ = c + kMargin < 1.0;
        }
    }
    bool smooth(const Vector2& a, const Vector2& b) const {
        if (shortcut_) {
            const double ab = Vector2::dot(a, b);
            const double aa = Vector2::dot(a, a);
            const double bb = Vector2::dot(b, b);
            const double both = aa * bb;
            if (aa > kTiny && bb > kTiny && both < kHuge) {
                if (ab > 0.0 && ab * ab > smoothAbove2_ * both) return true;
                if (ab <= 0.0 || ab * ab < hardBelow2_ * both) return false;
            }
        }
        return exact(a, b);
    }

  private:
    [[gnu::noinline]] bool exact(const Vector2& a, const Vector2& b) const {
        return angleBetween(a, b) < angle_;
    }
    // Far wider than the rounding of the arc cosine, the cosine and the squares.
    static constexpr double kMargin = 1e-9;
    // Lengths whose squared products neither underflow nor overflow.
    static constexpr double kTiny = 1e-100;
    static constexpr double kHuge = 1e200;
    double angle_;
    double smoothAbove2_ = 0.0;
    double hardBelow2_ = 0.0;
    // Only for angles strictly between 0 and 80 degrees, whose cosines are clearly positive.
    bool shortcut_ = false;
};

// Whether a curve whose first normal is `normal` joins the contour smoothly, sharing its first
// point with the contour's last.
inline bool smoothJoint(const DynArray<Vector2>& contourNormals, const Vector2& normal,
                        const JointTest& joint) {
    const int n = contourNormals.count();
    return n > 0 && joint.smooth(contourNormals[n - 1], normal);
}

// A curve's own points and normals onto the contour, without its first point at a smooth joint
// (or, with keepJointPoints, with the contour's last normal there instead).
void gatherCurve(DynArray<Vector2>& curvePoints, DynArray<Vector2>& curveNormals, int got,
                 const JointTest& joint, bool keepJointPoints, DynArray<Vector2>& contourPoints,
                 DynArray<Vector2>& contourNormals) {
    if (got == 0) return;
    int first = 0;
    if (smoothJoint(contourNormals, curveNormals[0], joint)) {
        if (keepJointPoints) {
            curveNormals[0] = contourNormals[contourNormals.count() - 1];
        } else {
            first = 1;
        }
    }
    const int old = contourPoints.count();
    contourPoints.setCount(old + got - first);
    contourNormals.setCount(old + got - first);
    for (int i = first; i < got; ++i) {
        contourPoints[old + i - first] = curvePoints[i];
        contourNormals[old + i - first] = curveNormals[i];
    }
}

// flattenBezier onto the contour, as gatherCurve would put its output there. The number of points
// the curve gave, or -1 when its coordinates are not usable (see hasUsableCoordinates).
int gatherBezier(const Curve2& curve, double tolerance, const JointTest& joint,
                 DynArray<Vector2>& contourPoints, DynArray<Vector2>& contourNormals,
                 Scratch& scratch) {
    const SampleEvaluator eval(curve);
    if (!eval.usable()) return -1;
    if (isDegenerate(curve)) return 0;
    sampleBezier(eval, curve.pointCount(), clampTolerance(tolerance), scratch);
    const SampleList& samples = scratch.samples;
    const int c = static_cast<int>(samples.size());
    // The normal of bezierNormal: the chord, or the ends' direction where the chord vanishes.
    const Vector2 ends =
        curve.points[curve.pointCount() - 1].position() - curve.points[0].position();
    const Vector2& chord0 = samples[0].chord;
    const Vector2 firstNormal =
        unitNormal(Vector2::dot(chord0, chord0) < Curve2::kTangentEpsilon2 ? ends : chord0);
    const int first = smoothJoint(contourNormals, firstNormal, joint) ? 1 : 0;
    const bool close =
        curve.hasFlag(Curve2::closed) &&
        distance2D(samples[0].point, samples[static_cast<size_t>(c - 1)].point) > kCloseGap;
    const int got = c + (close ? 1 : 0);
    const int old = contourPoints.count();
    contourPoints.setCount(old + got - first);
    contourNormals.setCount(old + got - first);
    Vector2* points = contourPoints.data() + old - first;
    Vector2* normals = contourNormals.data() + old - first;
    sampleOutput(samples.data(), first, c, ends, points, normals);
    if (close) {
        points[c] = samples[0].point;
        normals[c] = firstNormal;
    }
    return got;
}

// flattenLinear onto the contour, as gatherCurve would put its output there. The number of points
// the curve gave, or -1 when its coordinates are not usable (see hasUsableCoordinates).
int gatherLinear(const Curve2& curve, const JointTest& joint, DynArray<Vector2>& contourPoints,
                 DynArray<Vector2>& contourNormals) {
    const int n = curve.pointCount();
    const CurvePoint2* p = curve.points.data();
    if (n == 2 && !curve.hasFlag(Curve2::closed)) {
        // The usual single segment: its two ends with the one normal, checked as they load.
#if defined(__SSE2__)
        const Lanes magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        const Lanes limit = lanes(kMaxFlattenCoordinate);
        const Lanes pa = _mm_loadu_pd(&p[0].x);
        const Lanes pb = _mm_loadu_pd(&p[1].x);
        const Lanes fine = _mm_and_pd(_mm_cmple_pd(_mm_and_pd(pa, magnitude), limit),
                                      _mm_cmple_pd(_mm_and_pd(pb, magnitude), limit));
        if (_mm_movemask_pd(fine) != 3) return -1;
#else
        if (!hasUsableCoordinates(curve)) return -1;
#endif
        const Vector2 a = p[0].position();
        const Vector2 b = p[1].position();
        const Vector2 normal = perpendicular(b - a);
        const int old = contourPoints.count();
        const bool smooth = smoothJoint(contourNormals, normal, joint);
        const int total = old + (smooth ? 1 : 2);
        contourPoints.setCount(total);
        contourNormals.setCount(total);
        Vector2* points = contourPoints.data();
        Vector2* normals = contourNormals.data();
        if (!smooth) {
            points[old] = a;
            normals[old] = normal;
        }
        points[total - 1] = b;
        normals[total - 1] = normal;
        return 2;
    }
    if (!hasUsableCoordinates(curve)) return -1;
    if (n < 2) return 0;
    const Vector2 p0 = p[0].position();
    const Vector2 last = p[n - 1].position();
    const Vector2 firstNormal = perpendicular(p[1].position() - p0);
    const int first = smoothJoint(contourNormals, firstNormal, joint) ? 1 : 0;
    const bool close = curve.hasFlag(Curve2::closed) && distance2D(p0, last) > kCloseGap;
    const int got = 2 * n - 2 + (close ? 1 : 0);
    const int old = contourPoints.count();
    contourPoints.setCount(old + got - first);
    contourNormals.setCount(old + got - first);
    Vector2* points = contourPoints.data() + old - first;
    Vector2* normals = contourNormals.data() + old - first;
    // Both ends once, every interior vertex twice: once with each segment's normal.
    if (first == 0) {
        points[0] = p0;
        normals[0] = firstNormal;
    }
    Vector2 normal = firstNormal;
    for (int k = 1; k < n; ++k) {
        const Vector2 b = p[k].position();
        points[2 * k - 1] = b;
        normals[2 * k - 1] = normal;
        if (k < n - 1) {
            normal = perpendicular(p[k + 1].position() - b);
            points[2 * k] = b;
            normals[2 * k] = normal;
        }
    }
    if (close) {
        points[got - 1] = p0;
        normals[got - 1] = perpendicular(p0 - last);
    }
    return got;
}

int flattenShape(CompositeCurve2& shape, bool useDerivedCurves, const ShapeRequest& request,
                 const JointTest& joint, int shapeIndex, Geo2Interface* store, Scratch& scratch) {
    if (!store) return -1;
    const DynArray<Curve2>& curves = shape.curvesInEffect(useDerivedCurves);
    const int curveCount = curves.count();
    DynArray<Vector2>& contourPoints = scratch.contourPoints;
    DynArray<Vector2>& contourNormals = scratch.contourNormals;
    DynArray<Vector2>& curvePoints = scratch.curvePoints;
    DynArray<Vector2>& curveNormals = scratch.curveNormals;
    contourPoints.setCount(0);
    contourNormals.setCount(0);
    const int shapeNumber = shapeIndex + 1;

    for (int c = 0; c < curveCount; ++c) {
        const Curve2& curve = curves[c];
        // The next curve's points live in a block of their own: fetch them while this one works.
        if (c + 1 < curveCount) __builtin_prefetch(curves[c + 1].points.data());
        // Coordinates that are not numbers, or so large that lengths overflow, would reach the
        // store as NaN or infinity: the shape cannot be flattened. Adaptive curves check them as
        // they load their points, and go straight onto the contour; fixed steps through the
        // curve's lists.
        int got = 0;
        if (!request.fixed && curve.type == Curve2::Bezier) {
            got = gatherBezier(curve, request.tolerance, joint, contourPoints, contourNormals,
                               scratch);
            if (got < 0) return -1;
        } else if (!request.fixed && curve.type == Curve2::Linear) {
            got = gatherLinear(curve, joint, contourPoints, contourNormals);
            if (got < 0) return -1;
        } else if (!hasUsableCoordinates(curve)) {
            return -1;
        } else {
            if (flattenShapeCurve(curve, request.fixed, request.tolerance, request.stepCount,
                                  curvePoints, curveNormals, scratch) != 0) {
                return -1;
            }
            got = std::min(curvePoints.count(), curveNormals.count());
            gatherCurve(curvePoints, curveNormals, got, joint,
                        request.fixed && request.keepJointPoints, contourPoints, contourNormals);
        }
        if (got == 0) continue;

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
            joint.smooth(contourNormals[n - 1], contourNormals[0])) {
            if (request.keepJointPoints) {
                contourNormals[n - 1] = contourNormals[0];
            } else {
                --n;
            }
        }
        if (emitContour(store, contourPoints, contourNormals, n, type, shapeNumber, scratch) != 0) {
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
    Scratch scratch;
    const JointTest joint(request.shadingAngle);
    for (int i = 0; i < shapes.count(); ++i) {
        const int result =
            flattenShape(shapes[i], applyPointModification, request, joint, i, store, scratch);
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
    outline_flattener_detail::Scratch scratch;
    return outline_flattener_detail::flattenBezierWith(curve, tolerance, points, normals, scratch);
}

int flattenLinear(const Curve2& curve, DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    if (outline_flattener_detail::isDegenerate(curve)) return 0;
    const int n = curve.pointCount();
    // Both ends once, every interior vertex twice.
    points.setCount(2 * n - 2);
    normals.setCount(2 * n - 2);
    int out = 0;
    for (int k = 0; k < n; ++k) {
        const Vector2 p = curve.point(k)->position();
        if (k > 0) {
            points[out] = p;
            normals[out++] =
                outline_flattener_detail::perpendicular(p - curve.point(k - 1)->position());
        }
        if (k < n - 1) {
            points[out] = p;
            normals[out++] =
                outline_flattener_detail::perpendicular(curve.point(k + 1)->position() - p);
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
    points.setCount(m);
    normals.setCount(m);
    for (int i = 0; i < m; ++i) {
        Vector2 chord;
        points[i] = curve.evaluateBezier(static_cast<double>(i) / (m - 1), &chord);
        normals[i] = curve.bezierNormal(chord);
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
    outline_flattener_detail::Scratch scratch;
    const outline_flattener_detail::JointTest joint(shadingAngle);
    return outline_flattener_detail::flattenShape(shape, useDerivedCurves, request, joint,
                                                  shapeIndex, store, scratch);
}

int flattenFixed(CompositeCurve2& shape, bool useDerivedCurves, int stepCount, double shadingAngle,
                 bool keepJointPoints, int shapeIndex, Geo2Interface* store) {
    outline_flattener_detail::ShapeRequest request;
    request.fixed = true;
    request.stepCount = stepCount;
    request.shadingAngle = shadingAngle;
    request.keepJointPoints = keepJointPoints;
    outline_flattener_detail::Scratch scratch;
    const outline_flattener_detail::JointTest joint(shadingAngle);
    return outline_flattener_detail::flattenShape(shape, useDerivedCurves, request, joint,
                                                  shapeIndex, store, scratch);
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
