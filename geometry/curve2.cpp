/*
 * Implements a 2D curve, either a polyline or a Bezier control polygon, with evaluation, point
 * editing, joining, arc-length lookup and text reading and writing. A cached length and, for
 * Beziers, a table of cumulative chord lengths link parameter to distance: computeLength builds
 * them, and the arc-length queries interpolate in the table. The length may be owed rather than
 * computed. Edits to points settle it first, while const queries answer from a copy, whose
 * constructor settles it. Edits do not refresh the length or the table, so computeLength has to
 * follow them before distances describe the new points.
 */
#include "geometry/curve2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "core/matrix4.h"

namespace curve2_detail {

// Buffer sizes (terminator included) of the words the keywords read.
constexpr int kClassNameMax = 64;
constexpr int kTypeWordMax = 64;

// A chord shorter than this cannot be divided by: the triple counts as passed.
constexpr double kArcSpanEpsilon = 1e-12;

// The quick pass of an arc-table triple: with s = |ab| + |bc| as computed and
// s^2 <= (1 + tolerance / 4)^2 |ac|^2, the ratio (s - |ac|) / |ac| the exact test computes is
// tolerance / 4 plus a few rounding errors, so that test would pass too. Only for tolerances far
// above the rounding, and squares far from overflowing.
constexpr double kQuickPassMinTolerance = 1e-6;
constexpr double kQuickPassMaxSquare = 1e200;

// Function-graph searches stop when the coordinate or the bracket is this
// close.
constexpr double kGraphTolerance = 0.0001;

// The direction turned a quarter turn counter-clockwise with y up: (1, 0) gives (0, 1).
Vector2 normalOf(const Vector2& d) {
    return Vector2{-d.y, d.x}.normalized();
}

double clampUnit(double v) {
    if (!(v >= 0.0)) return 0.0;  // also NaN
    return v > 1.0 ? 1.0 : v;
}

Curve2* self(CommandEnabler* object) {
    return static_cast<Curve2*>(object);
}

// Keyword readers return 0 on success and -1 on failure. Here the type is stored only once the
// word has matched, so an unknown word leaves the curve's type as it was.
int readType(CommandIO* io, CommandEnabler* object) {
    char word[kTypeWordMax];
    if (io->readToken(word, kTypeWordMax) != 0) return -1;
    int16_t type = 0;
    if (std::strcmp(word, "Bezier") == 0) {
        type = Curve2::Bezier;
    } else if (std::strcmp(word, "Linear") == 0) {
        type = Curve2::Linear;
    } else if (std::strcmp(word, "Empty") == 0) {
        type = Curve2::Empty;
    } else {
        return -1;
    }
    self(object)->type = type;
    return 0;
}

int readPoint(CommandIO* io, CommandEnabler* object) {
    double xy[2] = {0.0, 0.0};
    if (io->readVector2(xy) != 0) return -1;
    self(object)->appendPoint({xy[0], xy[1]});
    return 0;
}

// Index of the word in the list, or -1.
int wordIndex(const char* word, const char* const* words, int n) {
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(word, words[i]) == 0) return i;
    }
    return -1;
}

// The order is part of the data model: a word's index is stored directly as the field's value, and
// writeCommands indexes the same lists to print it. Reordering them would change the meaning of
// points in memory and in text.
constexpr const char* kPointTypeWords[] = {"ANCHOR", "HANDLE_FIXED", "HANDLE_BROKEN"};
constexpr const char* kCornerTypeWords[] = {"NONE", "BEVEL", "ROUND", "ROUND2"};

// The per-point keywords act on the last point read; before the first "p" there
// is none and the command fails (its argument is still consumed so that reading
// stays in step).
template <int16_t CurvePoint2::*Field, const char* const* Words, int WordCount>
int readPointWord(CommandIO* io, CommandEnabler* object) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, CommandIO::kTokenMax) != 0) return -1;
    CurvePoint2* p = self(object)->lastPoint();
    const int value = wordIndex(word, Words, WordCount);
    if (p == nullptr || value < 0) return -1;
    p->*Field = static_cast<int16_t>(value);
    return 0;
}

// As in readPointWord, the argument is consumed before the check for a point, so a keyword ahead
// of the first "p" fails without leaving its number in the input.
template <double CurvePoint2::*Field>
int readPointDouble(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    CurvePoint2* p = self(object)->lastPoint();
    if (p == nullptr) return -1;
    p->*Field = value;
    return 0;
}

// Flags only accumulate: a zero leaves the bit as it was.
template <uint16_t Bit>
int readFlag(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value != 0) self(object)->flags = static_cast<uint16_t>(self(object)->flags | Bit);
    return 0;
}

// Closes the block only when the word after "end" is Curve2. The length is computed here, once the
// points have been read, and before the object is popped.
int readEnd(CommandIO* io, CommandEnabler* object) {
    char word[kClassNameMax];
    if (io->readToken(word, kClassNameMax) != 0) return -1;
    if (std::strcmp(word, "Curve2") != 0) return -1;
    self(object)->computeLength();
    io->popObject();
    return 0;
}

// Up to this many control points the reduction runs in full, on the stack; longer polygons are
// evaluated through their Bernstein weights, of which only a window around the parameter counts.
constexpr int kFullReductionPoints = 16;

// Weights, relative to the largest, below which the rest of a Bernstein tail cannot move a sum of
// doubles.
constexpr double kNegligibleWeight = 1e-22;

// De Casteljau over the whole control polygon (m <= kFullReductionPoints): the last two points
// of the reduction.
void reduceBezier(const CurvePoint2* points, int m, double t, Vector2* q0, Vector2* q1) {
    // Needs m >= 2. For a cubic, m = 4, two passes shrink four points to three and then to two.
    const double s = 1.0 - t;
    Vector2 work[kFullReductionPoints];
    for (int i = 0; i < m; ++i)
        work[i] = points[i].position();
    // Stopping at two points, not one, keeps the tangent: the difference of the last pair gives
    // the curve's direction, and the caller does the final blend itself.
    for (int size = m; size > 2; --size) {
        // Overwriting in place works because j rises: work[j + 1] still holds the previous level's
        // point when work[j] is replaced.
        for (int j = 0; j + 1 < size; ++j)
            work[j] = work[j] * s + work[j + 1] * t;
    }
    *q0 = work[0];
    *q1 = work[1];
}

// The same two points for a long polygon (m points, 0 < t < 1): q0 and q1 are the curves of
// degree m - 2 over points 0 .. m - 2 and 1 .. m - 1, sums of the binomial weights of that
// degree. The weights are built outward from the largest by their ratios and normalised by their
// sum; those of far points fall below what a double can hold next to it and are left out, so one
// sample costs the square root of the degree, not its square.
void bernsteinPair(const CurvePoint2* points, int m, double t, Vector2* q0, Vector2* q1) {
    // Both results use the same weights, only shifted by one control point, so a single walk over
    // the weights builds both sums.
    const int degree = m - 2;
    const double ratio = t / (1.0 - t);
    // The largest binomial weight sits at the whole part of (degree + 1) * t. With 22 points and t
    // = 0.5 the degree is 20 and 10.5 gives index 10. The clamp keeps rounding near t = 1 inside
    // the polygon.
    int mode = static_cast<int>(static_cast<double>(degree + 1) * t);
    mode = std::clamp(mode, 0, degree);
    // The largest weight is taken as 1 instead of its true value, so no large binomial coefficient
    // or tiny power is ever formed; dividing by the sum at the end restores the scale.
    double sum = 1.0;
    double ax = points[mode].x, ay = points[mode].y;
    double bx = points[mode + 1].x, by = points[mode + 1].y;
    double w = 1.0;
    for (int i = mode; i < degree; ++i) {
        // w(i + 1) / w(i) = (degree - i) / (i + 1) * t / (1 - t)
        w *= static_cast<double>(degree - i) / static_cast<double>(i + 1) * ratio;
        // Weights only shrink away from the mode, so the first negligible one ends this tail. The
        // negated test also stops on NaN.
        if (!(w >= kNegligibleWeight)) break;
        sum += w;
        ax += w * points[i + 1].x;
        ay += w * points[i + 1].y;
        bx += w * points[i + 2].x;
        by += w * points[i + 2].y;
    }
    // The second walk starts from the mode again, going down. The mode's own term was added before
    // the first walk and must not be counted twice.
    w = 1.0;
    for (int i = mode; i > 0; --i) {
        // w(i - 1) / w(i) = i / (degree - i + 1) * (1 - t) / t
        w *= static_cast<double>(i) / static_cast<double>(degree - i + 1) / ratio;
        if (!(w >= kNegligibleWeight)) break;
        sum += w;
        ax += w * points[i - 1].x;
        ay += w * points[i - 1].y;
        bx += w * points[i].x;
        by += w * points[i].y;
    }
    *q0 = {ax / sum, ay / sum};
    *q1 = {bx / sum, by / sum};
}

// Full reduction of a long polygon on the heap: only for parameters outside the curve.
void reduceLongBezier(const CurvePoint2* points, int m, double t, Vector2* q0, Vector2* q1) {
    // Outside 0..1 the weights change sign from one to the next and have no single peak to walk
    // out from, so nothing can be left out. The cost is quadratic in m.
    std::vector<Vector2> work(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        work[static_cast<size_t>(i)] = points[i].position();
    for (int size = m; size > 2; --size) {
        for (int j = 0; j + 1 < size; ++j) {
            const size_t k = static_cast<size_t>(j);
            work[k] = work[k] * (1.0 - t) + work[k + 1] * t;
        }
    }
    *q0 = work[0];
    *q1 = work[1];
}

}  // namespace curve2_detail

// Projects p onto the line through a and b and falls back to the nearer end when the foot lies
// outside the segment. For p = (3, 4), a = (0, 0) and b = (10, 0), u is 0.3, the closest point (3,
// 0) and the distance 4. closest may be null.
double distanceToSegment2D(const Vector2& p, const Vector2& a, const Vector2& b, Vector2* closest) {
    Vector2 c = a;
    // A segment of no length would make the projection below divide zero by zero.
    if (a.x == b.x && a.y == b.y) {
        if (closest) *closest = c;
        return distance2D(p, a);
    }
    const Vector2 d = b - a;
    const double u = Vector2::dot(p - a, d) / Vector2::dot(d, d);
    if (u >= 0.0 && u <= 1.0) {
        c = a + d * u;
    } else {
        const double da = distance2D(p, a);
        const double db = distance2D(p, b);
        c = da < db ? a : b;
    }
    if (closest) *closest = c;
    return distance2D(p, c);
}

// Negative counts become 0. Lowering the count keeps the block for reuse; raising it within the
// capacity does not clear the entries it exposes, so the caller has to write them.
void CurveArcTable::setCount(int n) {
    if (n < 0) n = 0;
    if (n > capacity()) grow(n);
    if (block_ != nullptr) block_->count = n;
}

// Header and values share one allocation, the doubles directly after the header. Room grows by at
// least half, so repeated appends stay cheap: from a capacity of 100, asking for 101 gives 150.
void CurveArcTable::grow(int n) {
    const int room = std::max(n, capacity() + capacity() / 2);
    auto* fresh = static_cast<Block*>(
        ::operator new(sizeof(Block) + sizeof(double) * static_cast<size_t>(room)));
    fresh->count = count();
    fresh->capacity = room;
    auto* v = reinterpret_cast<double*>(fresh + 1);
    if (fresh->count > 0)
        std::memcpy(v, values(), sizeof(double) * static_cast<size_t>(fresh->count));
    // Fresh room reads as 0, never as stale heap bytes.
    std::fill(v + fresh->count, v + room, 0.0);
    // The old block goes only after its values are copied out. If the allocation above throws, the
    // table still owns its old block unchanged.
    release();
    block_ = fresh;
}

// Overwrites the pointer without freeing it, so it may only run on a table that owns no block. The
// copy gets room for the values in use, not for the source's spare capacity.
void CurveArcTable::copyFrom(const CurveArcTable& other) {
    block_ = nullptr;
    const int n = other.count();
    if (n == 0) return;
    grow(n);
    std::memcpy(values(), other.values(), sizeof(double) * static_cast<size_t>(n));
    block_->count = n;
}

void CurveArcTable::freeBlock() noexcept {
    ::operator delete(block_);
    block_ = nullptr;
}

// The deferred mark is not carried over: a copy settles its length at once. The const queries
// depend on this, since calling themselves on Curve2(*this) recurses only once.
Curve2::Curve2(const Curve2& other)
    : CommandEnabler(other),
      flags(other.flags),
      type(other.type),
      points(other.points),
      length(other.length),
      arcTable(other.arcTable) {
    if (other.lengthDeferred_) computeLength();
}

// Unlike a copy, a move carries an owed length along with the points it belongs to, which avoids
// work that could throw. The source gives up the debt together with its points.
Curve2::Curve2(Curve2&& other) noexcept
    : CommandEnabler(other),
      flags(other.flags),
      type(other.type),
      lengthDeferred_(other.lengthDeferred_),
      points(std::move(other.points)),
      length(other.length),
      arcTable(std::move(other.arcTable)) {
    other.lengthDeferred_ = false;
}

Curve2& Curve2::operator=(const Curve2& other) {
    assign(other);
    return *this;
}

// Nothing is resolved first, as this curve's old points and table are discarded whole. The
// CommandEnabler base is left as it is.
Curve2& Curve2::operator=(Curve2&& other) noexcept {
    if (this != &other) {
        flags = other.flags;
        type = other.type;
        points = std::move(other.points);
        length = other.length;
        arcTable = std::move(other.arcTable);
        lengthDeferred_ = other.lengthDeferred_;
        other.lengthDeferred_ = false;
    }
    return *this;
}

// Copies flags, type, points and length but not the arc table. Until computeLength or
// buildArcTable runs, arc-length lookups still use the table from this curve's earlier points.
void Curve2::assign(const Curve2& other) {
    if (this == &other) return;
    // The arc table this curve keeps is the one its own length would have built.
    resolveLength();
    flags = other.flags;
    type = other.type;
    length = other.resolvedLength();
    points.assign(other.points);
}

void Curve2::assignTranslated(const Curve2& other, double dx, double dy) {
    assign(other);
    translate(dx, dy);
}

void Curve2::clear() {
    resolveLength();
    type = Empty;
    flags = 0;
    points = DynArray<CurvePoint2>(0, kPointGrowStep);
}

// Settling an owed length before the change ties it to the points as they were. The move itself
// updates neither length nor table; the other point edits follow the same pattern.
void Curve2::setPoint(int i, const Vector2& xy) {
    resolveLength();
    points[i].setPosition(xy);
}

CurvePoint2* Curve2::lastPoint() {
    return points.isEmpty() ? nullptr : points.fromEnd(0);
}

const CurvePoint2* Curve2::lastPoint() const {
    return points.isEmpty() ? nullptr : points.fromEnd(0);
}

void Curve2::setPointCount(int n) {
    resolveLength();
    points.setCount(n);
}

void Curve2::appendPoint(const Vector2& xy) {
    resolveLength();
    points.append(CurvePoint2(xy));
}

int Curve2::appendPointRecord(const CurvePoint2& record) {
    resolveLength();
    return points.append(record);
}

// An index of -1 inserts at the front and count - 1 at the end; anything outside that range is
// ignored.
void Curve2::insertPoint(const CurvePoint2& record, int after) {
    resolveLength();
    if (after < -1 || after >= points.count()) return;
    points.insertAfter(record, after);
}

void Curve2::insertPoint(const Vector2& xy, int after) {
    insertPoint(CurvePoint2(xy), after);
}

void Curve2::removePoint(int i) {
    resolveLength();
    const int n = points.count();
    if (i < 0 || i >= n) return;
    for (int j = i; j + 1 < n; ++j)
        points[j] = points[j + 1];
    points.setCount(n - 1);
}

void Curve2::clearPoints() {
    resolveLength();
    points.setCount(0);
}

// Joins other onto this curve's end when both have the same type and the touching ends coincide.
// On false the points and flags are unchanged.
bool Curve2::appendCurve(const Curve2& other) {
    resolveLength();
    if (type != other.type || points.isEmpty() || other.points.isEmpty()) return false;
    if (pointsDiffer2D(lastPoint()->position(), other.points[0].position())) return false;
    if (type == Linear) {
        // Starts at 1 because other's first point repeats the joint. Only positions are taken
        // over; the point attributes of other are not.
        for (int i = 1; i < other.points.count(); ++i)
            appendPoint(other.points[i].position());
    } else if (type == Bezier) {
        // One cubic stands for both: this curve's start and outgoing handle, the
        // other's incoming handle and end.
        const int n = points.count();
        const int m = other.points.count();
        // The four records are copied out before the array is resized and overwritten, since some
        // of them would otherwise be lost. Interior points of both curves are dropped, so the
        // joined shape is in general not the exact union of the two.
        CurvePoint2 start = points[0];
        CurvePoint2 out = n >= 2 ? points[1] : points[0];
        // With a single point the anchor doubles as its own handle, of zero length, and is retyped
        // so that the result keeps the anchor, handle, handle, anchor pattern.
        if (n < 2) out.pType = CurvePoint2::HANDLE_FIXED;
        CurvePoint2 in = m >= 2 ? other.points[m - 2] : other.points[m - 1];
        if (m < 2) in.pType = CurvePoint2::HANDLE_FIXED;
        const CurvePoint2 end = other.points[m - 1];
        points.setCount(4);
        points[0] = start;
        points[1] = out;
        points[2] = in;
        points[3] = end;
    } else {
        return false;
    }
    // The joined curve has this curve's head and other's tail, so only the tail bit comes from
    // other; the remaining bits stay as they were.
    flags = static_cast<uint16_t>((flags & ~attachedTail) | (other.flags & attachedTail));
    return true;
}

bool Curve2::isSelected(int i) const {
    if (i < 0 || i >= points.count()) return false;
    return points[i].selected != 0;
}

void Curve2::setSelected(int i, bool value) {
    if (i < 0 || i >= points.count()) return;
    points[i].selected = value ? 1 : 0;
}

void Curve2::deselectAllPoints() {
    for (CurvePoint2& p : points)
        p.selected = 0;
}

// Only the value 1 sets the bits; any other number clears them.
void Curve2::setFlags(uint16_t bits, int on) {
    if (on == 1) {
        flags = static_cast<uint16_t>(flags | bits);
    } else {
        flags = static_cast<uint16_t>(flags & ~bits);
    }
}

bool Curve2::isDrawable() const {
    return (type == Bezier && points.count() >= 4) || (type == Linear && points.count() >= 2);
}

// A Bezier may begin with a loose handle, in which case its second point is tried. If neither is
// an anchor the first point is returned anyway, so a non-null result is not necessarily an anchor.
const CurvePoint2* Curve2::firstAnchor() const {
    const int n = points.count();
    if (n == 0) return nullptr;
    if (type == Bezier && !points[0].isAnchor() && n >= 2 && points[1].isAnchor()) {
        return &points[1];
    }
    return &points[0];
}

CurvePoint2* Curve2::firstAnchor() {
    return const_cast<CurvePoint2*>(std::as_const(*this).firstAnchor());
}

const CurvePoint2* Curve2::lastAnchor() const {
    const int n = points.count();
    if (n == 0) return nullptr;
    if (type == Bezier && !points[n - 1].isAnchor() && n >= 2 && points[n - 2].isAnchor()) {
        return &points[n - 2];
    }
    return &points[n - 1];
}

CurvePoint2* Curve2::lastAnchor() {
    return const_cast<CurvePoint2*>(std::as_const(*this).lastAnchor());
}

// The direction points out of the curve, away from its second point: a start at (0, 0) followed by
// (3, 0) gives (-1, 0). It stays zero with a single point, and both outputs are zero for an empty
// curve.
void Curve2::startPointAndDirection(Vector2* point, Vector2* direction) const {
    *point = {};
    *direction = {};
    if ((type != Linear && type != Bezier) || points.isEmpty()) return;
    *point = points[0].position();
    if (points.count() >= 2)
        *direction = (points[0].position() - points[1].position()).normalized();
}

// Also points outwards, continuing the curve past its last point.
void Curve2::endPointAndDirection(Vector2* point, Vector2* direction) const {
    *point = {};
    *direction = {};
    const int n = points.count();
    if ((type != Linear && type != Bezier) || n == 0) return;
    *point = points[n - 1].position();
    if (n >= 2) *direction = (points[n - 1].position() - points[n - 2].position()).normalized();
}

void Curve2::translate(double dx, double dy) {
    resolveLength();
    for (CurvePoint2& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

void Curve2::scale(double sx, double sy) {
    resolveLength();
    for (CurvePoint2& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
}

void Curve2::scaleUniform(double s) {
    scale(s, s);
}

// Offsets from the centre are scaled and the centre stays put: x = 3 about 1 with a factor of 2
// becomes 5.
void Curve2::scaleAbout(double sx, double sy, const Vector2& centre) {
    resolveLength();
    for (CurvePoint2& p : points) {
        p.x = (p.x - centre.x) * sx + centre.x;
        p.y = (p.y - centre.y) * sy + centre.y;
    }
}

void Curve2::transform(const Matrix4& matrix) {
    resolveLength();
    for (CurvePoint2& p : points)
        p.setPosition(Matrix4::transformPoint2(matrix, p.position()));
}

// Point records are swapped whole, so types and corner data travel with their positions.
void Curve2::reverse() {
    resolveLength();
    const int n = points.count();
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(points[i], points[j]);
    const bool head = hasFlag(attachedHead);
    const bool tail = hasFlag(attachedTail);
    // The two end flags trade places. When they are equal a swap changes nothing; when they
    // differ, flipping both is the swap.
    if (head != tail) flags = static_cast<uint16_t>(flags ^ (attachedHead | attachedTail));
}

// Collapses a handle onto its neighbouring anchor when they are closer than the tolerance, but
// only where one of the pair is selected, so untouched parts of the shape do not move.
void Curve2::snapHandles(double tolerance) {
    if (type != Bezier) return;
    resolveLength();
    const int n = points.count();
    if (n >= 2 && (points[0].selected || points[1].selected) &&
        distance2D(points[0].position(), points[1].position()) < tolerance) {
        // At the start the anchor holds still and the other point moves. At the far end below
        // there is no such test: point 2 goes to point 3.
        if (points[0].isAnchor()) {
            points[1].setPosition(points[0].position());
        } else {
            points[0].setPosition(points[1].position());
        }
    }
    if (n >= 4 && (points[2].selected || points[3].selected) &&
        distance2D(points[2].position(), points[3].position()) < tolerance) {
        points[2].setPosition(points[3].position());
    }
}

// Meant to be called on consecutive curves with one running total. It adds the distance walked
// until a point within the tolerance is found, then snaps position to that point and returns true;
// otherwise the total carries on into the next curve.
bool Curve2::findPointAlong(Vector2* position, double tolerance, double* accumulated) const {
    if (lengthDeferred_) return Curve2(*this).findPointAlong(position, tolerance, accumulated);
    const int n = points.count();
    if (type == Linear) {
        // A later curve's first point repeats the previous curve's end.
        for (int i = *accumulated == 0.0 ? 0 : 1; i < n; ++i) {
            const Vector2 p = points[i].position();
            const double leading = i > 0 ? distance2D(points[i - 1].position(), p) : 0.0;
            *accumulated += leading;
            // For (0, 0), (3, 0), (3, 4) and a search for (3, 4), the total goes from 0 to 3 and
            // then to 7, where the match is found.
            if (distance2D(p, *position) <= tolerance) {
                *position = p;
                return true;
            }
        }
        return false;
    }
    if (type == Bezier) {
        // Only the ends of a Bezier are tested. Its start counts just while the total is 0,
        // because further along it was already tested as the previous curve's end.
        if (n > 0 && *accumulated == 0.0 &&
            distance2D(points[0].position(), *position) <= tolerance) {
            *position = points[0].position();
            return true;
        }
        *accumulated += length;
        if (n > 0 && distance2D(points[n - 1].position(), *position) <= tolerance) {
            *position = points[n - 1].position();
            return true;
        }
        return false;
    }
    return false;
}

// Length and arc table are derived data and do not take part, so curves with the same points match
// even if one still owes its length.
bool Curve2::operator==(const Curve2& other) const {
    return flags == other.flags && type == other.type && points == other.points;
}

void Curve2::computeLength() {
    // Cleared before any work, because buildArcTable resolves the length itself and would
    // otherwise find it still owed.
    lengthDeferred_ = false;
    if (type == Linear) {
        double sum = 0.0;
        for (int i = 1; i < points.count(); ++i)
            sum += distance2D(points[i - 1].position(), points[i].position());
        length = sum;
    } else if (type == Bezier) {
        buildArcTable(kLengthTolerance);
        length = arcTable.isEmpty() ? 0.0 : arcTable.last();
    } else {
        length = 0.0;
    }
}

double Curve2::resolvedLength() const {
    return lengthDeferred_ ? Curve2(*this).length : length;
}

// For a polyline t is a fraction of the stored length; for a Bezier it is the curve parameter,
// which does not advance evenly with distance. normal may be null.
Vector2 Curve2::evaluate(double t, Vector2* normal) const {
    using namespace curve2_detail;
    const int n = points.count();
    if (type == Linear) {
        if (lengthDeferred_) return Curve2(*this).evaluate(t, normal);
        // With (0, 0), (3, 0), (3, 4) the length is 7 and t = 0.5 targets 3.5. The first segment
        // covers 3, so the point lies 0.5 into the second, at (3, 0.5).
        const double target = t * length;
        double walked = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            const Vector2 a = points[i].position();
            const Vector2 d = points[i + 1].position() - a;
            const double seg = d.length();
            // A repeated point has no direction and would divide by zero below.
            if (seg == 0.0) continue;
            // A target exactly on a joint belongs to the segment that ends there, which also
            // decides the normal.
            if (walked + seg >= target) {
                if (normal) *normal = normalOf(d);
                return a + d * ((target - walked) / seg);
            }
            walked += seg;
        }
        // Reached when no segment extends to the target, as with fewer than two points or t beyond
        // 1. The result is the origin and normal is not written.
        return {};
    }
    if (type == Bezier) {
        // Fewer than two points have no tangent: the point itself, normal
        // unwritten.
        if (n == 0) return {};
        if (n == 1) return points[0].position();
        Vector2 chord;
        const Vector2 p = evaluateBezier(t, &chord);
        if (normal) *normal = bezierNormal(chord);
        return p;
    }
    return {};
}

// Needs at least two points. The polygon's size and t select how the last pair of the reduction is
// found. chord runs along the tangent but is not normalised, and it is zero where the pair
// coincides.
Vector2 Curve2::evaluateBezierPolygon(double t, Vector2* chord) const {
    using namespace curve2_detail;
    const int n = points.count();
    const CurvePoint2* p = points.data();
    Vector2 q0;
    Vector2 q1;
    if (n <= kFullReductionPoints) {
        reduceBezier(p, n, t, &q0, &q1);
    } else if (t > 0.0 && t < 1.0) {
        bernsteinPair(p, n, t, &q0, &q1);
    } else if (t == 0.0) {
        // At the exact ends the last pair is simply the first or last two control points. The
        // weight ratio would be zero or a division by zero there.
        q0 = p[0].position();
        q1 = p[1].position();
    } else if (t == 1.0) {
        q0 = p[n - 2].position();
        q1 = p[n - 1].position();
    } else {
        reduceLongBezier(p, n, t, &q0, &q1);
    }
    *chord = q1 - q0;
    return q0 * (1.0 - t) + q1 * t;
}

// Fills entry k - 1 with the summed chord length up to parameter k / n. When three neighbouring
// samples bend more than the tolerance allows, the table is thrown away and rebuilt with more
// samples, up to a limit at which it is accepted as it stands.
void Curve2::buildArcTable(double tolerance) {
    using namespace curve2_detail;
    // The length stays the one its own table gave.
    resolveLength();
    if (type == Bezier && points.count() == 4) {
        buildCubicArcTable(tolerance);
        return;
    }
    int n = kArcStartSegments;
    for (;;) {
        // The last pass keeps every sample: its table is the best there is.
        const bool lastPass = n >= kArcMaxSegments;
        arcTable.clear();
        arcTable.reserve(n);
        Vector2 a;
        Vector2 b;
        Vector2 c = evaluate(0.0, nullptr);
        double walked = 0.0;
        bool failed = false;
        for (int k = 1; k <= n; ++k) {
            a = b;
            b = c;
            c = evaluate(static_cast<double>(k) / n, nullptr);
            walked += distance2D(b, c);
            arcTable.append(walked);
            if (k < 3 || lastPass) continue;
            const double ab = distance2D(a, b);
            const double bc = distance2D(b, c);
            const double ac = distance2D(a, c);
            // A span that folds back onto its start (a cusp) has no ratio: let it
            // pass.
            if (ac < kArcSpanEpsilon) continue;
            // The detour through the middle sample relative to the direct chord: two chords of 1
            // spanning 1.9 give 0.1 / 1.9, about 0.053, which fails a tolerance of 0.05.
            if ((ab + bc - ac) / ac > tolerance) {
                failed = true;
                break;
            }
        }
        if (!failed) return;
        n += kArcStepGrowth;
    }
}

// The same passes for the cubic, the curve nearly every table is built for (each raised glyph
// quadratic gets one): the samples straight from the unrolled reduction, and each chord measured
// once, as the newest span of one triple and the older span of the next.
void Curve2::buildCubicArcTable(double tolerance) {
    using namespace curve2_detail;
    // Most triples are nearly straight and pass a test on squares first, without the root and the
    // division of the exact one (see kQuickPassMinTolerance).
    const bool quick = tolerance >= kQuickPassMinTolerance;
    // For a tolerance of 0.01, h is 0.0025 and bound 1.00500625. A chord sum of 2.004 over a span
    // of 2 gives 4.016016 against 4.020025 and passes without a square root for the span.
    const double h = tolerance * 0.25;
    const double bound = (1.0 + h) * (1.0 + h);
    int n = kArcStartSegments;
    for (;;) {
        const bool lastPass = n >= kArcMaxSegments;
        // k / n is k times an exact reciprocal when n is a power of two.
        const bool exactStep = (n & (n - 1)) == 0;
        const double step = 1.0 / n;
        arcTable.clear();
        arcTable.reserve(n);
        // Sizing the table up front allows writing through a raw pointer. Nothing may grow the
        // table while that pointer is in use, as growing moves the values.
        arcTable.setCount(n);
        double* table = arcTable.data();
        Vector2 chord;
        Vector2 a;
        Vector2 b;
        Vector2 c = evaluateBezier(0.0, &chord);
        double ab = 0.0;
        double walked = 0.0;
        bool failed = false;
        for (int k = 1; k <= n; ++k) {
            a = b;
            b = c;
            const double t = exactStep ? k * step : static_cast<double>(k) / n;
            c = evaluateBezier(t, &chord);
            const double bc = distance2D(b, c);
            walked += bc;
            table[k - 1] = walked;
            // By k = 3 the points a, b and c are samples 1, 2 and 3, and ab already holds the
            // chord between the first two.
            if (k >= 3 && !lastPass) {
                const Vector2 d = a - c;
                const double ac2 = d.x * d.x + d.y * d.y;
                const double sum = ab + bc;
                const bool straight =
                    quick && ac2 <= kQuickPassMaxSquare && sum * sum <= ac2 * bound;
                if (!straight) {
                    const double ac = distance2D(a, c);
                    if (ac >= kArcSpanEpsilon && (ab + bc - ac) / ac > tolerance) {
                        failed = true;
                        break;
                    }
                }
            }
            // The newest chord becomes the older one of the next triple, so it is not measured
            // again.
            ab = bc;
        }
        if (!failed) return;
        n += kArcStepGrowth;
    }
}

// Treats the curve as the graph of a function over 0..1 and bisects for the parameter whose x
// matches. This relies on x rising with t; x outside the range is clamped to it.
Vector2 Curve2::pointAtX(double x, Vector2* normal) const {
    using namespace curve2_detail;
    const double v = clampUnit(x);
    double lo = 0.0;
    double hi = 1.0;
    // The coordinate itself is the first guess, exact when x runs evenly with t.
    double t = v;
    Vector2 p = evaluate(t, normal);
    while (std::fabs(p.x - v) > kGraphTolerance) {
        // Ends the search when the bracket is used up although x is still off, as when the curve
        // never reaches v. The last point evaluated is then returned.
        if (hi - lo <= kGraphTolerance) break;
        // Too far right makes t the new upper bound and halves back towards lo: with lo = 0, an
        // overshoot at t = 0.5 continues at 0.25.
        if (p.x > v) {
            hi = t;
            t = lo + (t - lo) / 2.0;
        } else {
            lo = t;
            t = t + (hi - t) / 2.0;
        }
        p = evaluate(t, normal);
    }
    return p;
}

// The same bisection on y, which has to rise with t, returning the x found there.
double Curve2::xAtY(double y) const {
    using namespace curve2_detail;
    const double v = clampUnit(y);
    double lo = 0.0;
    double hi = 1.0;
    double t = v;
    Vector2 p = evaluate(t, nullptr);
    while (std::fabs(p.y - v) > kGraphTolerance) {
        if (hi - lo <= kGraphTolerance) break;
        if (p.y <= v) {
            lo = t;
            t = t + (hi - t) / 2.0;
        } else {
            hi = t;
            t = lo + (t - lo) / 2.0;
        }
        p = evaluate(t, nullptr);
    }
    return p.x;
}

double Curve2::parameterToArcLength(double t) const {
    if (lengthDeferred_) return Curve2(*this).parameterToArcLength(t);
    const int n = arcTable.count();
    if (n == 0) return 0.0;
    const double scaled = std::trunc(n * t);
    if (!(scaled >= 0.0)) return 0.0;  // negative, or NaN
    // Catches t = 1, which scales to n, one past the last slot. It also keeps large values away
    // from the conversion to int.
    if (scaled > n - 1) return arcTable[n - 1];
    const int i = static_cast<int>(scaled);
    const double previous = i > 0 ? arcTable[i - 1] : 0.0;
    const double f = (t - static_cast<double>(i) / n) * n;
    return previous + (arcTable[i] - previous) * f;
}

// The inverse of parameterToArcLength: with entries 1, 2, 4, 8, a distance of 3 falls halfway into
// slot 2 and gives 0.625. The scan takes the first entry that is not below s.
double Curve2::arcLengthToParameter(double s) const {
    if (lengthDeferred_) return Curve2(*this).arcLengthToParameter(s);
    const int n = arcTable.count();
    for (int j = 0; j < n; ++j) {
        if (arcTable[j] < s) continue;
        const double previous = j > 0 ? arcTable[j - 1] : 0.0;
        const double d = arcTable[j] - previous;
        const double tj = static_cast<double>(j) / n;
        // Guards the division when the first chord has no length. Later flat entries do not get
        // here, because the equal entry before them would have matched first.
        if (d == 0.0) return tj;
        const double f = (s - previous) / d;
        return (static_cast<double>(j + 1) / n) * f + tj * (1.0 - f);
    }
    // Distances beyond the last entry end at the curve's end, and so does every distance when the
    // table is empty.
    return 1.0;
}

Vector2 Curve2::evaluateAtArcLength(double s, Vector2* normal) const {
    return evaluate(arcLengthToParameter(s), normal);
}

// evaluate already measures a polyline by length, so the fraction goes straight in; a Bezier has
// to convert its distance to a parameter through the arc table. The deferred check comes first
// because length is read here.
Vector2 Curve2::evaluateAtLengthFraction(double fraction, Vector2* normal) const {
    if (lengthDeferred_) return Curve2(*this).evaluateAtLengthFraction(fraction, normal);
    if (type == Linear) return evaluate(fraction, normal);
    if (type == Bezier) return evaluate(arcLengthToParameter(fraction * length), normal);
    return {};
}

// Writes keywords that the readers above accept. Each "p" line precedes its attributes, since on
// reading they apply to the last point. Length and table are not written; readEnd recomputes them.
int Curve2::writeCommands(CommandIO* io) {
    using namespace curve2_detail;
    switch (type) {
        case Linear:
            io->printLine("type Linear\n");
            break;
        case Bezier:
            io->printLine("type Bezier\n");
            break;
        case Empty:
            io->printLine("type Empty\n");
            // An empty curve is its type line alone, without points or flags.
            return 0;
        default:
            return -1;
    }
    for (const CurvePoint2& p : points) {
        io->printLine("p %g %g\n", p.x, p.y);
        if (p.pType == CurvePoint2::ANCHOR) {
            io->printLine("pType ANCHOR\n");
            // The radius is written only alongside a real corner type, so the radius of a NONE
            // corner is not kept in the text.
            if (p.pCornerType == CurvePoint2::NONE) {
                io->printLine("pCornerType NONE\n");
            } else if (p.pCornerType >= CurvePoint2::BEVEL &&
                       p.pCornerType <= CurvePoint2::ROUND2) {
                io->printLine("pCornerType %s\n", kCornerTypeWords[p.pCornerType]);
                io->printLine("pCornerRadius %g\n", p.pCornerRadius);
            }
        } else if (p.pType == CurvePoint2::HANDLE_FIXED || p.pType == CurvePoint2::HANDLE_BROKEN) {
            io->printLine("pType %s\n", kPointTypeWords[p.pType]);
        }
        io->printLine("pPointTightness %g\n", p.pPointTightness);
    }
    io->printLine("attachedHead %d\n", hasFlag(attachedHead) ? 1 : 0);
    io->printLine("attachedTail %d\n", hasFlag(attachedTail) ? 1 : 0);
    io->printLine("closed %d\n", hasFlag(closed) ? 1 : 0);
    return 0;
}

// One table shared by the whole class, created on the first call.
NameTable& Curve2::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void Curve2::registerCurveCommands(Curve2* curve) {
    using namespace curve2_detail;
    curve->registerCommand("type", readType);
    curve->registerCommand("p", readPoint);
    // The counts 3 and 4 must match the lengths of the word lists, because they bound the search
    // through them.
    curve->registerCommand("pType", readPointWord<&CurvePoint2::pType, kPointTypeWords, 3>);
    curve->registerCommand("pCornerType",
                           readPointWord<&CurvePoint2::pCornerType, kCornerTypeWords, 4>);
    curve->registerCommand("pCornerRadius", readPointDouble<&CurvePoint2::pCornerRadius>);
    curve->registerCommand("pPointTightness", readPointDouble<&CurvePoint2::pPointTightness>);
    curve->registerCommand("attachedHead", readFlag<attachedHead>);
    curve->registerCommand("attachedTail", readFlag<attachedTail>);
    curve->registerCommand("closed", readFlag<closed>);
    curve->registerCommand("end", readEnd);
}
