#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/invariant_check.h"
#include "core/vector2.h"
#include "geometry/curve_point2.h"

struct Matrix4;

// A curve's arc lengths at its samples: one word in the curve, the lengths in a block of their
// own. Most curves never build a table (a font's glyph outlines, made by the hundred thousand,
// defer their lengths), so the curve itself stays small.
class CurveArcTable {
  public:
    CurveArcTable() = default;
    CurveArcTable(const CurveArcTable& other) { copyFrom(other); }
    CurveArcTable(CurveArcTable&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    CurveArcTable& operator=(const CurveArcTable& other) {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    CurveArcTable& operator=(CurveArcTable&& other) noexcept {
        if (this != &other) {
            release();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    ~CurveArcTable() { release(); }

    int count() const { return block_ != nullptr ? block_->count : 0; }
    bool isEmpty() const { return count() == 0; }
    double operator[](int i) const { return values()[i]; }
    double* data() { return block_ != nullptr ? values() : nullptr; }
    const double* data() const { return block_ != nullptr ? values() : nullptr; }
    const double* begin() const { return data(); }
    const double* end() const { return block_ != nullptr ? values() + block_->count : nullptr; }
    // The last length; the table must not be empty.
    double last() const { return values()[block_->count - 1]; }

    // No lengths; the room stays.
    void clear() {
        if (block_ != nullptr) block_->count = 0;
    }
    // Room for n lengths; the count stays.
    void reserve(int n) {
        if (n > capacity()) grow(n);
    }
    // n lengths: those kept stay; the others are for the caller to write (0 in fresh room).
    void setCount(int n);
    // Within the room reserved, or growing.
    void append(double value) {
        const int n = count();
        if (n >= capacity()) grow(n + 1);
        values()[n] = value;
        ++block_->count;
    }

  private:
    struct Block {
        int count;
        int capacity;
    };
    static_assert(sizeof(Block) % alignof(double) == 0);
    int capacity() const { return block_ != nullptr ? block_->capacity : 0; }
    double* values() const { return reinterpret_cast<double*>(block_ + 1); }
    [[gnu::noinline]] void grow(int n);
    void copyFrom(const CurveArcTable& other);
    void release() noexcept {
        if (block_ != nullptr) [[unlikely]]
            freeBlock();
    }
    void freeBlock() noexcept;

    Block* block_ = nullptr;
};

// One piece of a 2D outline: a polyline through its points, or one Bezier curve whose control
// polygon is the whole point list (normally anchor, handle, handle, anchor). Saved as a
// "begin Curve2" block inside a shape's block.
class Curve2 : public CommandEnabler {
  public:
    // type values (1 and 3 are not used).
    static constexpr int16_t Linear = 0;
    static constexpr int16_t Bezier = 2;
    static constexpr int16_t Empty = 4;

    // flags bits.
    static constexpr uint16_t attachedHead = 1;  // first point joins the previous curve's end
    static constexpr uint16_t attachedTail = 2;  // last point joins the next curve's start
    static constexpr uint16_t closed = 4;        // the curve alone is a closed shape

    static constexpr int kPointGrowStep = 4;
    // The arc table starts with this many segments and grows by kArcStepGrowth per failed pass.
    static constexpr int kArcStartSegments = 16;
    static constexpr int kArcStepGrowth = 32;
    // Near a cusp the chord test never passes; the table stops growing at this many segments.
    static constexpr int kArcMaxSegments = kArcStartSegments + 127 * kArcStepGrowth;
    // Tolerance of the arc table behind computeLength.
    static constexpr double kLengthTolerance = 0.1;
    // Below this squared length the Bezier tangent is taken from the curve's end points.
    static constexpr double kTangentEpsilon2 = 1e-05;

    uint16_t flags = 0;
    int16_t type = Linear;

  private:
    bool lengthDeferred_ = false;  // see deferLength; in the padding after type

  public:
    DynArray<CurvePoint2> points{0, kPointGrowStep};
    double length = 0.0;  // cached arc length; 0 until computed (and while deferred)
    CurveArcTable arcTable;

    Curve2();
    // A curve built whole: its points are the first `count` of `capacity` records at `storage`,
    // which it borrows (see DynArray::borrow) and the caller fills.
    Curve2(int16_t curveType, uint16_t curveFlags, CurvePoint2* storage, int capacity, int count);
    // The same, for a builder that has called fillKeywordTable: without the keyword table's test,
    // which in a loop making curves by the thousand keeps the loop's state out of registers.
    struct KeywordTableFilled {};
    Curve2(KeywordTableFilled, int16_t curveType, uint16_t curveFlags, CurvePoint2* storage,
           int capacity, int count) noexcept;
    // Fills the keyword table as the first curve made fills it (a test once it is filled).
    [[gnu::always_inline]] static void fillKeywordTable() {
        static const bool filled = (Curve2(), true);
        (void)filled;
    }
    // Copies everything, the arc table included.
    Curve2(const Curve2& other);
    Curve2(Curve2&& other) noexcept;
    // As assign: the arc table stays as it was.
    Curve2& operator=(const Curve2& other);
    Curve2& operator=(Curve2&& other) noexcept;
    ~Curve2() override;

    // Flags, type, length and points; the arc table is left alone.
    void assign(const Curve2& other);
    void assignTranslated(const Curve2& other, double dx, double dy);
    // Empty, flags 0, point storage released.
    void clear();

    // --- points ---
    int pointCount() const { return points.count(); }
    CurvePoint2* point(int i) { return &points[i]; }
    const CurvePoint2* point(int i) const { return &points[i]; }
    void setPoint(int i, const Vector2& xy);
    CurvePoint2* lastPoint();
    const CurvePoint2* lastPoint() const;
    // Records beyond the old count are left for the caller to fill.
    void setPointCount(int n);
    void appendPoint(const Vector2& xy);
    int appendPointRecord(const CurvePoint2& record);
    // After index `after` (-1 in front).
    void insertPoint(const CurvePoint2& record, int after);
    void insertPoint(const Vector2& xy, int after);
    // Out-of-range indices are ignored; storage is kept.
    void removePoint(int i);
    void clearPoints();
    // Joins the other curve onto this one's end when the types match and the ends meet.
    bool appendCurve(const Curve2& other);
    bool isSelected(int i) const;
    void setSelected(int i, bool value);
    void deselectAllPoints();
    // on == 1 sets the bits, anything else clears them.
    void setFlags(uint16_t bits, int on);
    bool hasFlag(uint16_t bit) const { return (flags & bit) != 0; }
    // Bezier with at least 4 points or Linear with at least 2.
    bool isDrawable() const;

    // --- anchors and ends ---
    CurvePoint2* firstAnchor();
    const CurvePoint2* firstAnchor() const;
    CurvePoint2* lastAnchor();
    const CurvePoint2* lastAnchor() const;
    // The end point and the unit direction pointing out of the curve there.
    void startPointAndDirection(Vector2* point, Vector2* direction) const;
    void endPointAndDirection(Vector2* point, Vector2* direction) const;

    // --- geometry (only coordinates change; length is not recomputed) ---
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void scaleUniform(double s);
    void scaleAbout(double sx, double sy, const Vector2& centre);
    void transform(const Matrix4& matrix);
    void reverse();
    void snapHandles(double tolerance);
    // Looks for `position` along the curve, adding the length travelled to *accumulated; on a
    // hit the position takes the point's coordinates.
    bool findPointAlong(Vector2* position, double tolerance, double* accumulated) const;
    bool operator==(const Curve2& other) const;
    void computeLength();

    // --- deferred length ---
    // computeLength left for later, for the points as they are now: a copy (copy constructor or
    // assign) gets the length and table computeLength would have given, the point editors above
    // compute it before they change anything, and the length readers read it as computed. Until
    // then `length` is 0 and the arc table empty, and the points must not be moved other than
    // through the editors (not through `points` or the accessors' pointers): for outlines that
    // are only copied out, such as a font's glyph outlines, most of whose lengths are never read.
    void deferLength();
    bool lengthDeferred() const { return lengthDeferred_; }
    // computeLength now when it was deferred.
    void resolveLength() {
        if (lengthDeferred_) [[unlikely]]
            computeLength();
    }
    // `length`, computed on a copy when it is deferred.
    double resolvedLength() const;

    // --- evaluation ---
    // The point at parameter t (not clamped) and the unit normal there (not written when the
    // curve has no point there).
    Vector2 evaluate(double t, Vector2* normal) const;
    // Bezier curves of at least two points only: the point at t and the chord q1 - q0 of the last
    // reduction step, from which bezierNormal gives the normal evaluate writes. For samplers that
    // need the normal of only some of their samples.
    Vector2 evaluateBezier(double t, Vector2* chord) const;
    Vector2 bezierNormal(const Vector2& chord) const;
    void buildArcTable(double tolerance);
    // The curve as a function graph over the unit square.
    Vector2 pointAtX(double x, Vector2* normal) const;
    double xAtY(double y) const;
    double parameterToArcLength(double t) const;
    double arcLengthToParameter(double s) const;
    Vector2 evaluateAtArcLength(double s, Vector2* normal) const;
    Vector2 evaluateAtLengthFraction(double fraction, Vector2* normal) const;

    // --- command stream ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "Curve2"; }

  private:
    static void registerCurveCommands(Curve2* curve);
    // The keyword table, filled by the first curve made: a test per curve, never a call.
    [[gnu::always_inline]] static void registerOnce(Curve2* curve) {
        static const bool registered = (registerCurveCommands(curve), true);
        (void)registered;
    }
    // evaluateBezier for every polygon but the cubic.
    Vector2 evaluateBezierPolygon(double t, Vector2* chord) const;
    // buildArcTable for a four-point Bezier curve.
    void buildCubicArcTable(double tolerance);
};

namespace curve_pool {
// A shape's curve array: the shapes of a few glyphs or letters.
using CurvePool = ArrayPool<Curve2, 128, std::size_t{1} << 19>;
extern constinit thread_local CurvePool* tCurvePool;
bool keepInFirstPool(Curve2* array, std::size_t k, std::size_t n) noexcept;
}  // namespace curve_pool

// A shape's curves (a few to a few dozen) come from a pool kept per thread, as their points do,
// each array rounded up to its class's size so that every one is kept.
template <>
struct DynArrayStorage<Curve2> {
    static Curve2* allocate(size_t n) {
        return curve_pool::allocate<Curve2>(curve_pool::tCurvePool, curve_pool::classSize(n));
    }
    // Inline: every shape dropped gives back its curves, and a call cost as much as the pool.
    [[gnu::always_inline]] static void deallocate(Curve2* p, size_t n) noexcept {
        curve_pool::deallocate(curve_pool::tCurvePool, curve_pool::keepInFirstPool, p,
                               curve_pool::classSize(n));
    }
};

// Inline: a font's outlines make and drop curves by the hundred thousand.
inline Curve2::Curve2() {
    registerOnce(this);
}

// Every member made once, in order: the keyword table's test comes first, so that nothing after
// it is stored twice or read back.
[[gnu::always_inline]] inline Curve2::Curve2(int16_t curveType, uint16_t curveFlags,
                                             CurvePoint2* storage, int capacity, int count)
    : flags((registerOnce(this), curveFlags)),
      type(curveType),
      points(storage, capacity, count < 0 ? 0 : count, kPointGrowStep) {
    FF_DCHECK_LE(count, capacity);
}

[[gnu::always_inline]] inline Curve2::Curve2(KeywordTableFilled, int16_t curveType,
                                             uint16_t curveFlags, CurvePoint2* storage,
                                             int capacity, int count) noexcept
    : flags(curveFlags),
      type(curveType),
      points(storage, capacity, count < 0 ? 0 : count, kPointGrowStep) {
    FF_DCHECK_LE(count, capacity);
}

inline Curve2::~Curve2() = default;

inline void Curve2::deferLength() {
    length = 0.0;
    arcTable.clear();
    lengthDeferred_ = true;
}

// The usual cubic inline, as the flatteners sample it: de Casteljau's reduction, unrolled.
inline Vector2 Curve2::evaluateBezier(double t, Vector2* chord) const {
    if (points.count() != 4) return evaluateBezierPolygon(t, chord);
    const CurvePoint2* p = points.data();
    const double s = 1.0 - t;
    const double x0 = p[0].x * s + p[1].x * t;
    const double y0 = p[0].y * s + p[1].y * t;
    const double x1 = p[1].x * s + p[2].x * t;
    const double y1 = p[1].y * s + p[2].y * t;
    const double x2 = p[2].x * s + p[3].x * t;
    const double y2 = p[2].y * s + p[3].y * t;
    const Vector2 q0{x0 * s + x1 * t, y0 * s + y1 * t};
    const Vector2 q1{x1 * s + x2 * t, y1 * s + y2 * t};
    *chord = q1 - q0;
    return q0 * s + q1 * t;
}

inline Vector2 Curve2::bezierNormal(const Vector2& chord) const {
    Vector2 d = chord;
    if (Vector2::dot(d, d) < kTangentEpsilon2) {
        d = points[points.count() - 1].position() - points[0].position();
    }
    return Vector2{-d.y, d.x}.normalized();
}
