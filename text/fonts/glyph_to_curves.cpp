#include "text/fonts/glyph_to_curves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/outline_joints.h"

namespace velloran {

namespace {

// A contour's points as the readers keep them.
struct WidePoints {
    const GlyphPoint* p;
    int32_t x(int j) const { return p[j].x; }
    int32_t y(int j) const { return p[j].y; }
    bool on(int j) const { return (p[j].onCurve & 0xFF) == 1; }
};

// A contour's points in a narrow glyph, read where they are packed: xy from the contour's first
// point, whose on-curve bit is bit `first` counted from words (the glyph's bits, 64 to a word,
// see glyphOnWords). For a quadratic glyph, `scaledXY` holds the contour's points scaled (see
// scaleGlyph); null otherwise.
struct NarrowPoints {
    const int16_t* xy;
    const uint64_t* words;
    unsigned first;
    const Vector2* scaledXY;
    int32_t x(int j) const { return xy[2 * j]; }
    int32_t y(int j) const { return xy[2 * j + 1]; }
    bool on(int j) const {
        const unsigned i = first + static_cast<unsigned>(j);
        return ((words[i / 64] >> (i % 64)) & 1u) != 0;
    }
};

// A narrow glyph's on-curve bits, bit i % 64 of word i / 64 for point i, followed by a zero word:
// copied once a glyph, so that each contour takes its words from them by two shifts a word
// rather than gathering them a byte at a time. Per thread, grown only.
const uint64_t* glyphOnWords(const uint8_t* bits, int points) {
    thread_local std::vector<uint64_t> scratch;
    const size_t bytes = (static_cast<size_t>(points) + 7) / 8;
    const size_t words = (bytes + 7) / 8 + 1;
    if (scratch.size() < words) [[unlikely]]
        scratch.resize(std::max(words, 2 * scratch.size()));
    uint64_t* out = scratch.data();
    // The bytes in one copy over the words they fill, the last two cleared first: a little-endian
    // word holds its bytes the first lowest.
    out[words - 1] = 0;
    if (words >= 2) out[words - 2] = 0;
    std::memcpy(out, bits, bytes);
    return out;
}

template <typename Points>
Vector2 scaled(const Points& points, int j, float s) {
    // Single-precision products, as the outline has always been built.
    return Vector2{static_cast<double>(static_cast<float>(points.x(j)) * s),
                   static_cast<double>(static_cast<float>(points.y(j)) * s)};
}

Vector2 midpoint(const Vector2& a, const Vector2& b) {
    return Vector2{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// A point as appendPoint makes it, of the given position and type: the position as one store,
// the type with the cleared fields after it (selection, corner, radius) as another, and the
// tightness, rather than a store per field.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(CurvePoint2) == 40 && offsetof(CurvePoint2, pType) == 16 &&
              offsetof(CurvePoint2, selected) == 18 && offsetof(CurvePoint2, pCornerType) == 20 &&
              offsetof(CurvePoint2, pCornerRadius) == 24 &&
              offsetof(CurvePoint2, pPointTightness) == 32);
static_assert(CurvePoint2::NONE == 0);
[[gnu::always_inline]] inline void setPlainPoint(CurvePoint2& out, const Vector2& p, int16_t type) {
#if defined(__SSE2__)
    auto* at = reinterpret_cast<unsigned char*>(&out);
    _mm_storeu_pd(reinterpret_cast<double*>(at), _mm_set_pd(p.y, p.x));
    // The type in the low 16 bits, every other bit clear: selected, pCornerType, the padding
    // and pCornerRadius (0.0) are zero bytes.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + offsetof(CurvePoint2, pType)),
                     _mm_cvtsi64_si128(static_cast<int64_t>(static_cast<uint16_t>(type))));
    out.pPointTightness = CurvePoint2::kDefaultTightness;
#else
    out = CurvePoint2(p);
    out.pType = type;
#endif
}

// The pieces of one contour as they are found, before any Curve2 exists: the points of every
// piece in one list, each piece a start in it. The piece being built is always the last, so its
// points are the list's tail. Every point is a plain point (position only); the shape is built
// from the draft at the end with each array allocated once at its final size.
struct PieceDraft {
    int first = 0;
    int16_t type = Curve2::Linear;
    uint16_t flags = Curve2::attachedHead;
};

class ContourDraft {
  public:
    void start() {
        points_.clear();
        pieceCount_ = 0;
        newPiece();
    }

    // A new piece: Linear, attachedHead, no points yet.
    void newPiece() {
        reservePieces(pieceCount_ + 1);
        pieces_[static_cast<size_t>(pieceCount_++)] = PieceDraft{static_cast<int>(points_.size())};
    }
    // A store while there is room: growing, the rare case, is a call of its own. Taken by value:
    // the point may be one of the draft's own (the contour's start, closing it), which growing
    // moves.
    void append(Vector2 p) {
        if (points_.size() == points_.capacity()) [[unlikely]]
            growPoints();
        points_.push_back(p);
    }
    PieceDraft& piece() { return pieces_[static_cast<size_t>(pieceCount_ - 1)]; }
    int pieceCount() const { return pieceCount_; }
    int pointCount() const {
        return static_cast<int>(points_.size()) -
               pieces_[static_cast<size_t>(pieceCount_ - 1)].first;
    }
    Vector2& point(int i) { return points_[static_cast<size_t>(piece().first + i)]; }
    void removeFirstPoint() { points_.erase(points_.begin() + piece().first); }
    // The first point of the contour's first piece.
    const Vector2& contourStart() const { return points_[0]; }

    // Ends the current piece and starts the next one at p.
    void endPieceAndStart(bool hadControl, const Vector2& p) {
        piece().flags |= Curve2::attachedTail;
        piece().type = hadControl ? Curve2::Bezier : Curve2::Linear;
        newPiece();
        append(p);
    }

    // Splits the current piece, a run from an on point through control points to an on point,
    // into three-point Bezier pieces at the implied on points between neighbouring control
    // points. The pieces are written over the run in place, from the last back: piece k reads
    // run points k to k + 2 and is written from 3k on, past every point a piece before it reads.
    void splitQuadraticRun(bool tailOnLast) {
        const int at = piece().first;
        const int m = pointCount();
        const int pieces = m < 4 ? (m - 1) / 2 : m - 2;
        if (pieces < 1) return;
        if (m >= 4) {
            points_.resize(static_cast<size_t>(at) + 3 * static_cast<size_t>(pieces));
            Vector2* q = points_.data() + at;
            for (int k = pieces - 1; k >= 0; --k) {
                const Vector2 a = k == 0 ? q[0] : midpoint(q[k], q[k + 1]);
                const Vector2 b = q[k + 1];
                const Vector2 c = k == pieces - 1 ? q[m - 1] : midpoint(q[k + 1], q[k + 2]);
                q[3 * k] = a;
                q[3 * k + 1] = b;
                q[3 * k + 2] = c;
            }
        }
        // The first piece is the run's own, keeping its flags.
        const int run = pieceCount_ - 1;
        reservePieces(run + pieces);
        for (int k = 1; k < pieces; ++k)
            pieces_[static_cast<size_t>(run + k)] = PieceDraft{};
        pieceCount_ = run + pieces;
        for (int k = 0; k < pieces; ++k) {
            PieceDraft& d = pieces_[static_cast<size_t>(run + k)];
            d.first = at + 3 * k;
            d.type = Curve2::Bezier;
            if (k + 1 < pieces || tailOnLast) d.flags |= Curve2::attachedTail;
        }
    }

    // Appends the contour as a new shape; a shape of one piece is closed. Asked for the normal
    // form, where every piece is a polyline or a Bezier piece of three or four points, the shape
    // is made in the form the outline's normalising would bring it to (quadratics raised to
    // cubics with their lengths deferred, points typed, the two handles of each joint typed
    // together, the links set), and true comes back; otherwise the pieces are appended as found
    // and the caller normalises.
    bool emit(InputProfile2& outline, bool normalForm) {
        outline.shapes.setCount(outline.shapes.count() + 1);
        CompositeCurve2& shape = outline.shapes[outline.shapes.count() - 1];
        const int count = pieceCount();
        // A piece past the last marks where the last ends: piece k's points end where piece
        // k + 1's begin (the list always has room for it).
        pieces_[static_cast<size_t>(count)] = PieceDraft{static_cast<int>(points_.size())};
        const PieceDraft* pieces = pieces_.data();
        bool direct = normalForm;
        // Each curve's room: its points, and a three-point Bezier piece the handle raising adds.
        int room = 0;
        for (int k = 0; k < count; ++k) {
            const int m = pieces[k + 1].first - pieces[k].first;
            const bool bezier = pieces[k].type == Curve2::Bezier;
            // No piece is ever empty; should one be, the shape goes the general way.
            direct &= m >= 1 && (!bezier || m == 3 || m == 4);
            room += bezier && m == 3 ? 4 : m;
        }
        bool closedShape = false;
        if (direct) closedShape = prepareNormalForm(count);
        // Every curve is made whole, its points borrowed from one block of the shape's.
        const Vector2* draftPoints = points_.data();
        shape.rebuildWithPointBlock(count, room, [&](Curve2* slot, int k, CurvePoint2*& block) {
            const PieceDraft& d = pieces[k];
            const int m = pieces[k + 1].first - d.first;
            const Vector2* q = draftPoints + d.first;
            const bool bezier = d.type == Curve2::Bezier;
            const int own = bezier && m == 3 ? 4 : m;
            CurvePoint2* out = block;
            block += own;
            if (direct && bezier) {
                Curve2* c = ::new (static_cast<void*>(slot))
                    Curve2(d.type, links_[static_cast<size_t>(k)], out, own, 4);
                // Deferred before the points are written: the compiler cannot tell that those
                // stores miss the curve, and would read its fresh arc table back to clear it.
                if (m == 3) c->deferLength();
                const Vector2* h = handles_.data() + 2 * static_cast<size_t>(k);
                const int before = k > 0 ? k - 1 : count - 1;
                setPlainPoint(out[0], q[0], CurvePoint2::ANCHOR);
                setPlainPoint(out[1], h[0], joints_[static_cast<size_t>(before)]);
                setPlainPoint(out[2], h[1], joints_[static_cast<size_t>(k)]);
                setPlainPoint(out[3], q[m - 1], CurvePoint2::ANCHOR);
                return;
            }
            uint16_t flags = 0;
            if (direct) {
                flags = links_[static_cast<size_t>(k)];
            } else {
                flags = d.flags;
                if (count == 1) flags |= Curve2::closed;
                // The room for the handle that normalising adds is zeroed until it is written.
                if (own > m) std::memset(static_cast<void*>(out + m), 0, sizeof(CurvePoint2));
            }
            ::new (static_cast<void*>(slot)) Curve2(d.type, flags, out, own, m);
            for (int i = 0; i < m; ++i)
                setPlainPoint(out[i], q[i], CurvePoint2::ANCHOR);
        });
        if (!direct) return false;
        shape.closed = (shape.closed & ~CompositeCurve2::kClosedBit) |
                       (closedShape ? CompositeCurve2::kClosedBit : 0u);
        return true;
    }

  private:
    void reservePieces(int n) {
        if (static_cast<size_t>(n) + 1 > pieces_.size()) [[unlikely]]
            growPieces(static_cast<size_t>(n) + 1);
    }
    [[gnu::noinline]] void growPieces(size_t n) { pieces_.resize(std::max(n, 2 * pieces_.size())); }
    [[gnu::noinline]] void growPoints() {
        points_.reserve(std::max<size_t>(64, 2 * points_.capacity()));
    }

    // For the normal form, from the draft alone (each curve's first and last points are its
    // piece's, every one an anchor, and its two handles those in handles_): the handles of every
    // Bezier piece, quadratics raised; the type of the handles at each joint; each curve's link
    // flags. In loops of their own, so that the roots and divisions of one piece need not wait
    // for the last piece's, nor for any curve's storage. The pieces end with the marker emit
    // adds. True when the shape is closed.
    bool prepareNormalForm(int count) {
        const auto n = static_cast<size_t>(count);
        // Grown only: resizing down and up again would zero the storage each time.
        if (handles_.size() < 2 * n) handles_.resize(2 * n);
        if (joints_.size() < n) joints_.resize(n);
        if (links_.size() < n) links_.resize(n);
        const PieceDraft* pieces = pieces_.data();
        const Vector2* points = points_.data();
        auto isBezier = [&](int k) { return pieces[k].type == Curve2::Bezier; };
        auto first = [&](int k) { return points[pieces[k].first]; };
        auto last = [&](int k) { return points[pieces[k + 1].first - 1]; };
        for (int k = 0; k < count; ++k) {
            if (!isBezier(k)) continue;
            const Vector2* q = points + pieces[k].first;
            Vector2* h = handles_.data() + 2 * static_cast<size_t>(k);
            if (pieces[k + 1].first - pieces[k].first == 3) {
                raiseQuadratic(q[0], q[1], q[2], h[0], h[1]);
            } else {
                h[0] = q[1];
                h[1] = q[2];
            }
        }
        // The handles at the joint after piece k, typed as normalising types them: of the two
        // visits to a joint, the later one's anchor counts, which is the next piece's first
        // anchor, or for the joint that closes the shape the last piece's last one. Handles at no
        // joint of two Bezier pieces stay corners.
        for (int k = 0; k < count; ++k) {
            const int next = k + 1 < count ? k + 1 : 0;
            int16_t type = CurvePoint2::HANDLE_BROKEN;
            if (isBezier(k) && isBezier(next)) {
                const Vector2& out = handles_[2 * static_cast<size_t>(k) + 1];
                const Vector2& in = handles_[2 * static_cast<size_t>(next)];
                type = next != 0 ? jointHandleType(in, first(next), out)
                                 : jointHandleType(out, last(k), in);
            }
            joints_[static_cast<size_t>(k)] = type;
        }
        // The links as the shape's own link pass sets them; every piece's ends are anchors.
        if (count == 1) {
            const int records = isBezier(0) ? 4 : pieces[1].first - pieces[0].first;
            const bool closed = CompositeCurve2::closesAlone(records, true, first(0), last(0));
            links_[0] = closed ? Curve2::closed : 0;
            return closed;
        }
        uint16_t* links = links_.data();
        for (size_t k = 0; k < n; ++k)
            links[k] = 0;
        return CompositeCurve2::linkChain(
            count,
            [&](int k) {
                return CompositeCurve2::endsJoined(last(k), first(k + 1 < count ? k + 1 : 0));
            },
            [&](int k, uint16_t bits) { links[k] |= bits; });
    }

    std::vector<Vector2> points_;
    // Grown only, pieceCount_ of them in use, with room for one more: adding a piece is a store.
    std::vector<PieceDraft> pieces_;
    int pieceCount_ = 0;
    std::vector<Vector2> handles_;
    std::vector<int16_t> joints_;
    std::vector<uint16_t> links_;
};

// One draft per thread, so that its storage is reused from contour to contour.
ContourDraft& draft() {
    thread_local ContourDraft d;
    return d;
}

// True when the contour was appended in normal form (see ContourDraft::emit).
template <typename Points>
bool cubicContour(const Points& contour, int n, InputProfile2& outline, float s, bool normalForm) {
    if (n <= 0) return true;
    ContourDraft& d = draft();
    d.start();
    bool hadControl = false;
    Vector2 start{0.0, 0.0};
    for (int j = 0; j < n; ++j) {
        const Vector2 p = scaled(contour, j, s);
        d.append(p);
        if (j == 0) start = p;
        if (!contour.on(j)) {
            hadControl = true;
        } else if (j > 0 && j < n - 1 && (!contour.on(j + 1) || hadControl)) {
            d.endPieceAndStart(hadControl, p);
            hadControl = false;
        }
    }
    if (d.pointCount() == 1) d.append(start);
    d.piece().type = hadControl ? Curve2::Bezier : Curve2::Linear;
    return d.emit(outline, normalForm);
}

// A contour's points scaled and their on-curve flags gathered into words, once: building its
// curves reads most points several times over (each raised piece its control and both
// neighbours), and the words let it count and list its pieces a word of points at a time.
struct PreparedPoints {
    const Vector2* p;
    // Point j's on-curve bit is bit first + j of the words, counted from the first word's lowest;
    // first is below 64, and the word after the last that holds a bit of the contour is readable.
    const uint64_t* onWords;
    unsigned first;
    bool on(int j) const {
        const unsigned i = first + static_cast<unsigned>(j);
        return ((onWords[i / 64] >> (i % 64)) & 1u) != 0;
    }
    // The bits of points 64 w to 64 w + 63, those past the contour's last left as they come: the
    // rest of one word and the start of the next, the second shift split so that a first of 0
    // takes nothing from the next word.
    uint64_t word(int w) const {
        return (onWords[w] >> first) | ((onWords[w + 1] << 1) << (63 - first));
    }
};

// A contour's control points (their indices) and its prepared points, per thread, grown only.
struct RaiseScratch {
    std::vector<int> controls;
    std::vector<Vector2> points;
    std::vector<uint64_t> onWords;
    // A contour that opens with two control points, as it is built (see startingAtImpliedPoint).
    std::vector<Vector2> impliedPoints;
    std::vector<uint64_t> impliedWords;
};

RaiseScratch& raiseScratch() {
    thread_local RaiseScratch scratch;
    return scratch;
}

int wordsFor(int n) {
    return (n + 63) / 64;
}

[[gnu::noinline]] void growPrepared(RaiseScratch& scratch, int n) {
    scratch.points.resize(2 * static_cast<size_t>(n));
    // A word more than the points need, for PreparedPoints::word.
    scratch.onWords.resize(2 * static_cast<size_t>(wordsFor(n)) + 1);
}

// Room for a contour of n points in the prepared arrays: a test per contour, growing (rare) a call
// of its own.
[[gnu::always_inline]] inline void reservePrepared(RaiseScratch& scratch, int n) {
    if (scratch.points.size() < static_cast<size_t>(n)) [[unlikely]]
        growPrepared(scratch, n);
}

template <typename Points>
PreparedPoints prepare(const Points& contour, int n, float s) {
    RaiseScratch& scratch = raiseScratch();
    reservePrepared(scratch, n);
    Vector2* points = scratch.points.data();
    uint64_t* words = scratch.onWords.data();
    for (int w = 0; w < wordsFor(n); ++w)
        words[w] = 0;
    for (int j = 0; j < n; ++j) {
        points[j] = scaled(contour, j, s);
        words[j >> 6] |= uint64_t{contour.on(j) ? 1u : 0u} << (j & 63);
    }
    return PreparedPoints{points, words, 0};
}

// A narrow quadratic glyph's points scaled, all of them in one loop (the same single-precision
// products), rather than contour by contour, each with a short loop for its last points: its
// contours read their points from it where it holds them. Valid until the next glyph.
const Vector2* scaleGlyph(const int16_t* xy, int n, float s) {
    RaiseScratch& scratch = raiseScratch();
    reservePrepared(scratch, n);
    Vector2* points = scratch.points.data();
    int j = 0;
#if defined(__SSE2__)
    // Four points at a time: the same conversions and single-precision products, each exact or
    // correctly rounded as the scalar ones are, eight coordinates to a load.
    const __m128 scale = _mm_set1_ps(s);
    for (; j + 4 <= n; j += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + 2 * j));
        const __m128 lo =
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)), scale);
        const __m128 hi =
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)), scale);
        auto* out = reinterpret_cast<double*>(points + j);
        _mm_storeu_pd(out, _mm_cvtps_pd(lo));
        _mm_storeu_pd(out + 2, _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
        _mm_storeu_pd(out + 4, _mm_cvtps_pd(hi));
        _mm_storeu_pd(out + 6, _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
    }
#endif
    for (; j < n; ++j) {
        points[j].x = static_cast<double>(static_cast<float>(xy[2 * j]) * s);
        points[j].y = static_cast<double>(static_cast<float>(xy[2 * j + 1]) * s);
    }
    return points;
}

// A narrow contour's points come scaled with its glyph's (scaleGlyph), and its bits are read
// where the glyph's words hold them (which end with a zero word), not copied.
[[gnu::always_inline]] inline PreparedPoints prepare(const NarrowPoints& contour, int, float) {
    return PreparedPoints{contour.scaledXY, contour.words + contour.first / 64, contour.first % 64};
}

// A contour of n points that opens with two control points (its first and second) as the draft
// builds it: from the point implied halfway between them, through the second and on to the last,
// and back to the implied point, which takes the place of the first. The n + 1 points start and
// end on the curve, so they are built in place, the same curves as the draft's.
template <typename Points>
PreparedPoints startingAtImpliedPoint(const Points& contour, int n, float s) {
    const PreparedPoints read = prepare(contour, n, s);
    RaiseScratch& scratch = raiseScratch();
    const auto m = static_cast<size_t>(n) + 1;
    if (scratch.impliedPoints.size() < m) [[unlikely]] {
        scratch.impliedPoints.resize(2 * m);
        // A word more than the points need, for PreparedPoints::word.
        scratch.impliedWords.resize(2 * static_cast<size_t>(wordsFor(n + 1)) + 1);
    }
    Vector2* points = scratch.impliedPoints.data();
    points[0] = midpoint(read.p[0], read.p[1]);
    std::copy(read.p + 1, read.p + n, points + 1);
    points[n] = points[0];
    uint64_t* words = scratch.impliedWords.data();
    for (int w = 0; w < wordsFor(n + 1); ++w)
        words[w] = w < wordsFor(n) ? read.word(w) : 0;
    // The bits past the read ones cleared: the implied point's closing copy is set next.
    if (n % 64 != 0) words[n / 64] &= (uint64_t{1} << (n % 64)) - 1;
    words[0] |= 1u;
    words[n / 64] |= uint64_t{1} << (n % 64);
    return PreparedPoints{points, words, 0};
}

// The raised piece of each listed control point of a contour that starts and ends on the curve
// (the list ends with the contour's point count, past its last control), written into its place
// in the shape's point block with the types of its handles. A control's piece runs from the on
// point before it, or the implied point halfway to the control before, to the on point after it,
// or the implied point halfway to the next control: it follows from the control and its two
// neighbours alone. Of two controls `gap` on points apart, the pieces meet when the gap is 0 or
// 1, and their handles at the joint are typed as one (of the two visits to a joint the later
// one's anchor counts: the next piece's first); a wider gap is a polyline of its on points, whose
// records come between the two pieces', and the handles there are corners, as they are next to
// the polylines before the first control and after the last. The joint that closes the shape is
// typed last (the last piece's last anchor counts) when the contour starts and ends with a raised
// piece. Raising waits for a root and a division; in this short loop, with no curve record
// written, those of several pieces are under way at once.
void raiseIntoBlock(const PreparedPoints& contour, int n, const int* controlAt, int controls,
                    CurvePoint2* block) {
    if (controls == 0) return;
    const Vector2* p = contour.p;
    CurvePoint2* const firstPiece = block + (controlAt[0] >= 2 ? controlAt[0] : 0);
    CurvePoint2* piece = firstPiece;
    int before = -1;  // the control before, or the point before the first
    int at = 0;       // where the next piece's records begin, polyline before it included
    Vector2 firstHandleIn{0.0, 0.0};
    Vector2 handleOut{0.0, 0.0};  // the piece before's
    // The piece before's end, which is this piece's first point unless a polyline comes between
    // them (the same value: the on point between them, or their implied point worked out alike);
    // before the first piece, the point before its control.
    Vector2 last = p[controlAt[0] - 1];
    const JointSquareBounds bounds;
    for (int r = 0; r < controls; ++r) {
        const int c = controlAt[r];
        const int gap = c - before - 1;
        at += gap >= 2 ? gap : 0;
        CurvePoint2* const out = block + at;
        const Vector2 control = p[c];
        // A neighbour is on the curve unless it is the control before or the next one.
        const Vector2 first = gap >= 2 ? p[c - 1] : last;
        const Vector2 end = controlAt[r + 1] > c + 1 ? p[c + 1] : midpoint(control, p[c + 1]);
        Vector2 handleIn;
        Vector2 nextHandleOut;
        raiseQuadratic(first, control, end, handleIn, nextHandleOut);
        int16_t joint = CurvePoint2::HANDLE_BROKEN;
        if (r == 0) {
            firstHandleIn = handleIn;
        } else {
            if (gap <= 1) joint = jointHandleType(handleIn, first, handleOut, bounds);
            setPlainPoint(piece[2], handleOut, joint);
        }
        setPlainPoint(out[0], first, CurvePoint2::ANCHOR);
        setPlainPoint(out[1], handleIn, joint);
        setPlainPoint(out[3], end, CurvePoint2::ANCHOR);
        piece = out;
        handleOut = nextHandleOut;
        last = end;
        before = c;
        at += 4;
    }
    const int16_t closingJoint = !contour.on(1) && !contour.on(n - 2)
                                     ? jointHandleType(handleOut, last, firstHandleIn, bounds)
                                     : CurvePoint2::HANDLE_BROKEN;
    setPlainPoint(piece[2], handleOut, closingJoint);
    firstPiece[1].pType = closingJoint;
}

// The most records a contour built in place takes a point of its own: each point past the first
// is a control (a piece of four records), ends a run of controls (none) or ends a line (one, and
// one more for the polyline it starts). A contour that opens with two controls is built from one
// point more, the implied start, so that all its stored points count as past the first.
constexpr int64_t kMostRecordsAPoint = 4;

// A quadratic contour that starts and ends on the curve, written straight into the shape's block
// in normal form: the same curves, bit for bit, as the draft and emit give it, without the draft.
// Its pieces follow from the on/off pattern alone: each control point is one Bezier piece (a run
// of controls split at the implied on points between them), and each run of lines between on
// points is one polyline, so a first pass over the points' words sizes the shape and lists the
// controls, in whose gaps the polylines lie. The handles, the
// types of the handles at each joint and the links are made from the same values, in the same
// operations, as prepareNormalForm makes them, but each raised piece's points go straight into
// their place in the shape's block, before any curve record is written: each record is then
// written once, whole.
//
// With every coordinate finite (`finite`), the joints inside the contour are known before any
// curve is made: neighbouring pieces share their end point bit for bit, and a point is joined to
// itself exactly when it is finite. Each curve is then made with its inner links, and only the
// joint that closes the shape is tested.
void quadraticContourInPlace(const PreparedPoints& contour, int n, bool finite,
                             InputProfile2& outline, SharedPointRoom& shared) {
    RaiseScratch& scratch = raiseScratch();
    // Room for every point as a control: every control but the first point's and the last's, and
    // the point count after them.
    if (scratch.controls.size() < static_cast<size_t>(n)) [[unlikely]]
        scratch.controls.resize(2 * static_cast<size_t>(n));
    int* controlAt = scratch.controls.data();
    const Vector2* p = contour.p;
    // Past the first point, each point off the curve is a Bezier piece's control, and each line
    // (an on point after an on point) that does not follow a line starts a polyline: listed and
    // counted a word of points at a time. Bit 0 of the first word, the contour's start, begins no
    // piece.
    int controls = 0;
    int lineRuns = 0;
    int controlRuns = 0;
    uint64_t onBefore = 1;    // the last point of the word before is on the curve
    uint64_t lineBefore = 0;  // it ends a line
    const int words = wordsFor(n);
    for (int w = 0; w < words; ++w) {
        const int m = std::min(64, n - 64 * w);
        uint64_t valid = m < 64 ? (uint64_t{1} << m) - 1 : ~uint64_t{0};
        if (w == 0) valid &= ~uint64_t{1};
        const uint64_t on = contour.word(w);
        const uint64_t onBeforeEach = (on << 1) | onBefore;
        const uint64_t off = ~on & valid;
        const uint64_t line = on & onBeforeEach & valid;
        const uint64_t runStart = line & ~((line << 1) | lineBefore);
        // The on points that end a run of controls: few, so counted one by one (a population
        // count is a call without the processor's own instruction).
        const uint64_t runEnd = on & ~onBeforeEach & valid;
        for (uint64_t bits = off; bits != 0; bits &= bits - 1)
            controlAt[controls++] = 64 * w + std::countr_zero(bits);
        for (uint64_t bits = runStart; bits != 0; bits &= bits - 1)
            ++lineRuns;
        for (uint64_t bits = runEnd; bits != 0; bits &= bits - 1)
            ++controlRuns;
        onBefore = on >> 63;
        lineBefore = line >> 63;
    }
    // The point count stands for the control after the last.
    controlAt[controls] = n;
    // Every point past the first is a control, ends a run of controls or ends a line.
    const int lines = n - 1 - controls - controlRuns;
    const int count = controls + lineRuns;
    const int room = 4 * controls + lines + lineRuns;

    outline.shapes.setCount(outline.shapes.count() + 1);
    CompositeCurve2& shape = outline.shapes[outline.shapes.count() - 1];
    // The links as the shape's link pass sets them: each curve's head as it is made, and the
    // tail of the curve before it then.
    Curve2* before = nullptr;
    Vector2 beforeLast{0.0, 0.0};
    bool unbroken = true;
    // Known finite (a std::true_type), a curve needs no test: see links below.
    auto link = [&](auto knownFinite, Curve2* c, const Vector2& first, const Vector2& last) {
        if constexpr (decltype(knownFinite)::value) return;
        if (before != nullptr) {
            if (CompositeCurve2::endsJoined(beforeLast, first)) {
                before->flags |= Curve2::attachedTail;
                c->flags |= Curve2::attachedHead;
            } else {
                unbroken = false;
            }
        }
        before = c;
        beforeLast = last;
    };
    // Finite, every curve is made linked both ways, and the first's head and the last's tail are
    // cleared afterwards: no test of its place per curve.
    const uint16_t links =
        finite ? static_cast<uint16_t>(Curve2::attachedHead | Curve2::attachedTail) : uint16_t{0};
    // The raised pieces' points first, then every curve, and the polylines' points with theirs.
    auto raise = [&](CurvePoint2* block) {
        raiseIntoBlock(contour, n, controlAt, controls, block);
    };
    // The curves in one loop over the controls: each gap of two or more on points before a
    // control, and after the last, is a polyline through all of them (the first ends the piece
    // before, the last begins the next, and the lines between are its own), and each control's
    // piece, its points written already, follows.
    auto make = [&](auto knownFinite, Curve2* slot, CurvePoint2* block, int& made)
        __attribute__((always_inline)) {
        auto polyline = [&](int j, int gap) __attribute__((always_inline)) {
            Curve2* c = ::new (static_cast<void*>(slot))
                Curve2(Curve2::KeywordTableFilled{}, Curve2::Linear, links, block, gap, gap);
            for (int i = 0; i < gap; ++i)
                setPlainPoint(block[i], p[j + i], CurvePoint2::ANCHOR);
            link(knownFinite, c, p[j], p[j + gap - 1]);
            ++slot;
            ++made;
            block += gap;
        };
        int control = -1;  // the control before, or the point before the first
        // Walked by pointer, the polyline the rare branch (a fifth of the curves): the loop's
        // state then stays in registers.
        for (const int* at = controlAt; at != controlAt + controls; ++at) {
            const int next = *at;
            if (next - control >= 3) [[unlikely]]
                polyline(control + 1, next - control - 1);
            Curve2* c = ::new (static_cast<void*>(slot))
                Curve2(Curve2::KeywordTableFilled{}, Curve2::Bezier, links, block, 4, 4);
            c->deferLength();
            link(knownFinite, c, block[0].position(), block[3].position());
            ++slot;
            ++made;
            block += 4;
            control = next;
        }
        const int gap = n - control - 1;
        if (gap >= 2) polyline(control + 1, gap);
    };
    // A loop of its own for each case, so that the finite one tests nothing per curve. The curves
    // are made without the keyword table's test: contoursToCurves fills it first.
    if (finite) {
        shape.rebuildInSharedBlock(shared, count, room, raise,
                                   [&](Curve2* slot, CurvePoint2* block, int& made) {
                                       make(std::true_type{}, slot, block, made);
                                   });
    } else {
        shape.rebuildInSharedBlock(shared, count, room, raise,
                                   [&](Curve2* slot, CurvePoint2* block, int& made) {
                                       make(std::false_type{}, slot, block, made);
                                   });
    }
    Curve2* curves = shape.baseCurves.data();
    if (finite) {
        curves[0].flags &= static_cast<uint16_t>(~Curve2::attachedHead);
        curves[count - 1].flags &= static_cast<uint16_t>(~Curve2::attachedTail);
    }
    bool closedShape = false;
    if (count == 1) {
        const Curve2& c = curves[0];
        closedShape = CompositeCurve2::closesAlone(c.points.count(), true, c.points[0].position(),
                                                   c.points[c.points.count() - 1].position());
        curves[0].flags = closedShape ? Curve2::closed : 0;
    } else {
        // The joint that closes the shape.
        Curve2& last = curves[count - 1];
        if (CompositeCurve2::endsJoined(last.points[last.points.count() - 1].position(),
                                        curves[0].points[0].position())) {
            last.flags |= Curve2::attachedTail;
            curves[0].flags |= Curve2::attachedHead;
        } else {
            unbroken = false;
        }
        closedShape = unbroken;
    }
    shape.closed = (shape.closed & ~CompositeCurve2::kClosedBit) |
                   (closedShape ? CompositeCurve2::kClosedBit : 0u);
}

// A contour built in place takes its points from `shared`, at most four records a point of the
// contour (see quadraticContourInPlace).
template <typename Points>
bool splineContour(const Points& contour, int n, InputProfile2& outline, float s, bool groupCubics,
                   bool normalForm, SharedPointRoom& shared) {
    if (n <= 0) return true;
    // Below this scale every coordinate (at most 2^31 in size) scales to a finite number.
    constexpr float kSurelyFiniteScale = 1e28f;
    if (normalForm && !groupCubics && n >= 2 && contour.on(0) && contour.on(n - 1)) {
        quadraticContourInPlace(prepare(contour, n, s), n, std::fabs(s) <= kSurelyFiniteScale,
                                outline, shared);
        return true;
    }
    if (normalForm && !groupCubics && n >= 3 && !contour.on(0) && !contour.on(1) &&
        !contour.on(n - 1)) {
        quadraticContourInPlace(startingAtImpliedPoint(contour, n, s), n + 1,
                                std::fabs(s) <= kSurelyFiniteScale, outline, shared);
        return true;
    }
    ContourDraft& d = draft();
    d.start();
    Vector2 start{0.0, 0.0};
    int controlRun = 0;
    bool hadControl = false;
    bool startMoved = false;
    bool firstDropped = false;
    auto on = [&](int j) { return contour.on(j); };
    // Point j past the first; `last` for the contour's last point. The first point, the second
    // and the last are visited outside the loop, so that the tests for them are not made (and
    // mispredicted) once per contour inside it.
    auto visit = [&](int j, bool last) __attribute__((always_inline)) {
        const Vector2 p = scaled(contour, j, s);
        d.append(p);
        if (!on(j)) {
            ++controlRun;
            hadControl = true;
            if (j == 1 && controlRun >= 2) {
                // Two control points open the contour: it starts at the implied on point.
                d.point(0) = midpoint(d.point(0), p);
                startMoved = true;
                controlRun = 0;
            }
            return;
        }
        if (controlRun == 1 && j == 1) {
            d.removeFirstPoint();
            firstDropped = true;
        }
        controlRun = 0;
        if (last) return;
        if (on(j + 1) && !hadControl) return;
        if (groupCubics && j % 3 == 0 && on(j - 3) && !on(j - 2) && !on(j - 1)) {
            d.endPieceAndStart(hadControl, p);
        } else if (hadControl && d.pointCount() > 3) {
            d.splitQuadraticRun(true);
            d.newPiece();
            d.append(p);
        } else {
            d.endPieceAndStart(hadControl, p);
        }
        hadControl = false;
    };
    start = scaled(contour, 0, s);
    d.append(start);
    if (!on(0)) controlRun = 1;
    if (n >= 2) visit(1, n == 2);
    for (int j = 2; j < n - 1; ++j)
        visit(j, false);
    if (n >= 3) visit(n - 1, true);

    if (d.pointCount() == 1) {
        d.append(start);
    } else {
        bool grouped = false;
        if (startMoved || firstDropped) {
            d.append(d.contourStart());
        } else if (!hadControl) {
            d.piece().type = Curve2::Linear;
            grouped = true;
        } else if (d.pointCount() <= 3) {
            d.piece().type = Curve2::Bezier;
            grouped = true;
        }
        if (!grouped) {
            if (groupCubics && d.pointCount() % 4 == 0 && n >= 4 && on(n - 4) && !on(n - 3) &&
                !on(n - 2) && on(n - 1)) {
                d.piece().type = Curve2::Bezier;
            } else {
                d.splitQuadraticRun(false);
            }
        }
    }
    return d.emit(outline, normalForm);
}

// The contours of one glyph of `points` points in the font type's form.
template <typename ContourAt>
void contoursToCurves(FontFileType type, int contours, int64_t points, ContourAt contourAt,
                      InputProfile2& outline, float s, bool deferLengths) {
    // Shapes come in normal form (see ContourDraft::emit) only with the raised quadratics' lengths
    // deferred, and only an outline of them alone is normal without normalising.
    bool normalized = outline.shapes.isEmpty();
    outline.shapes.reserve(outline.shapes.count() + contours);
    // Once a glyph, for the contours that make their curves without the table's test: there,
    // even the filling's code left aside costs their loops registers.
    Curve2::fillKeywordTable();
    // The quadratic contours' points in blocks of the glyph's: mostly one for all of them.
    SharedPointRoom shared(kMostRecordsAPoint * points);
    if (type == kFontType1 || type == kFontTrueType || type == kFontOpenType) {
        for (int k = 0; k < contours; ++k) {
            int n = 0;
            const auto contour = contourAt(k, n);
            if (type == kFontType1) {
                normalized &= cubicContour(contour, n, outline, s, deferLengths);
            } else {
                normalized &= splineContour(contour, n, outline, s, type == kFontOpenType,
                                            deferLengths, shared);
            }
        }
    }
    // Shapes in normal form would come through normalising unchanged.
    if (!normalized) outline.normalizeCurves(deferLengths);
}

}  // namespace

void convertCubicContour(const GlyphContour& contour, InputProfile2& outline, float s) {
    cubicContour(WidePoints{contour.data()}, contour.count(), outline, s, false);
}

void convertSplineContour(const GlyphContour& contour, InputProfile2& outline, float s,
                          bool groupCubics) {
    SharedPointRoom shared(kMostRecordsAPoint * int64_t{contour.count()});
    splineContour(WidePoints{contour.data()}, contour.count(), outline, s, groupCubics, false,
                  shared);
}

void glyphToCurves(const Font& font, const GlyphRecord& record, InputProfile2& outline, float s) {
    contoursToCurves(
        font.fontType, record.contours.count(), record.contours.pointCount(),
        [&](int k, int& n) {
            n = record.contours[k].count();
            return WidePoints{record.contours[k].data()};
        },
        outline, s, true);
}

void glyphToCurves(FontFileType type, const GlyphContours& contours, InputProfile2& outline,
                   float s) {
    if (contours.isNarrow()) {
        // Read as packed: widening the glyph first would write every point once more.
        const int points = contours.pointCount();
        // Only quadratic contours are built from their points scaled (see splineContour).
        const NarrowPoints packed{
            contours.narrowXY(), glyphOnWords(contours.narrowOn(), points), 0,
            type == kFontTrueType ? scaleGlyph(contours.narrowXY(), points, s) : nullptr};
        contoursToCurves(
            type, contours.count(), points,
            [&](int k, int& n) {
                const int first = contours.start(k);
                n = contours.contourEnd(k) - first;
                return NarrowPoints{packed.xy + 2 * first, packed.words,
                                    static_cast<unsigned>(first),
                                    packed.scaledXY != nullptr ? packed.scaledXY + first : nullptr};
            },
            outline, s, true);
        return;
    }
    contoursToCurves(
        type, contours.count(), contours.pointCount(),
        [&](int k, int& n) {
            const auto contour = contours[k];
            n = contour.count();
            return WidePoints{contour.data()};
        },
        outline, s, true);
}

}  // namespace velloran
