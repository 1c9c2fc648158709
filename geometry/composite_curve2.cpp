/*
 * Holds a shape as an ordered list of curves with a preset type and its parameters, and edits,
 * searches, measures, reads and writes it. Curves join where the end of one meets the start of the
 * next; updateLinks turns those positions into curve flags and the shape's closed bit, so
 * makeCustom and convertToBezier call it once they have made their change. Reading runs through
 * handlers entered once in a shared command table: "begin" adds a curve and makes it the reading
 * object, "end" pops the shape. Sampling by fraction or by x uses the list that curvesInEffect
 * picks, while most edits touch baseCurves alone.
 */
#include "geometry/composite_curve2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/command_io.h"

namespace composite_curve2_detail {

// Size of the buffer for the class name that follows "begin" and "end".
constexpr int kClassNameMax = 64;

CompositeCurve2* self(CommandEnabler* object) {
    return static_cast<CompositeCurve2*>(object);
}

// Exact comparison without a tolerance, unlike matches below: ends that differ by a rounding error
// count as apart.
bool samePosition(const CurvePoint2* a, const CurvePoint2* b) {
    return a->x == b->x && a->y == b->y;
}

// Each axis is compared on its own, and a difference of exactly 1e-6 no longer matches.
bool matches(const CurvePoint2& p, const Vector2& position) {
    return std::fabs(p.x - position.x) < 1e-6 && std::fabs(p.y - position.y) < 1e-6;
}

// The first ANCHOR at or before index `from` of the curve that does not sit on
// the position.
CurvePoint2* anchorBackward(Curve2& curve, int from, const Vector2& position) {
    for (int i = from; i >= 0; --i) {
        CurvePoint2& p = curve.points[i];
        if (p.isAnchor() && !matches(p, position)) return &p;
    }
    return nullptr;
}

// The mirror of anchorBackward: the first anchor at or after index from that is off the position.
// A from past the last point gives null, which lets nextAnchor start one past the end.
CurvePoint2* anchorForward(Curve2& curve, int from, const Vector2& position) {
    for (int i = from; i < curve.pointCount(); ++i) {
        CurvePoint2& p = curve.points[i];
        if (p.isAnchor() && !matches(p, position)) return &p;
    }
    return nullptr;
}

// A straight cubic point made from a polyline vertex: tightness 0, the rest
// kept.
CurvePoint2 bezierEnd(const CurvePoint2& p) {
    CurvePoint2 r = p;
    r.pPointTightness = 0.0;
    return r;
}

// Built from the coordinates alone, so none of the vertex's other settings reach the handle. A
// handle lying on its own end point keeps the cubic straight.
CurvePoint2 bezierHandleAt(const CurvePoint2& p) {
    CurvePoint2 r(p.x, p.y);
    r.pType = CurvePoint2::HANDLE_FIXED;
    r.pPointTightness = 0.0;
    return r;
}

int readBegin(CommandIO* io, CommandEnabler* object) {
    char name[kClassNameMax];
    if (io->readToken(name, kClassNameMax) != 0) return -1;
    CompositeCurve2* shape = self(object);
    shape->baseCurves.append(Curve2());
    if (std::strcmp(name, "Curve2") != 0) return -1;
    // The curve is popped at its "end" before the list can grow again, so the
    // pointer stays put.
    io->pushObject(shape->baseCurves.fromEnd(0));
    return 0;
}

// An "on" sets the bit and an "off" leaves closed as it was, so the command can add the closed
// state but not take it away.
int readClosed(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value != 0) self(object)->closed |= CompositeCurve2::kClosedBit;
    return 0;
}

// The name is checked before the pop, so an "end" meant for another class fails and leaves the
// object stack as it was.
int readEnd(CommandIO* io, CommandEnabler*) {
    char name[kClassNameMax];
    if (io->readToken(name, kClassNameMax) != 0) return -1;
    if (std::strcmp(name, "CompositeCurve2") != 0) return -1;
    io->popObject();
    return 0;
}

int readShapeType(CommandIO* io, CommandEnabler* object) {
    char word[CommandIO::kTokenMax];
    if (io->readToken(word, CommandIO::kTokenMax) != 0) return -1;
    self(object)->shapeType = CompositeCurve2::presetFromName(word);
    return 0;
}

// One handler per double member: the member is a template argument, so each instance is a plain
// function that fits the command table.
template <double CompositeCurve2::*Field>
int readField(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&(self(object)->*Field));
}

// Stores exactly 0 or 1 whatever non-zero value was read, and leaves the member alone when reading
// fails.
template <uint8_t CompositeCurve2::*Field>
int readSwitch(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    self(object)->*Field = value != 0 ? 1 : 0;
    return 0;
}

template <int Slot>
int readParam(CommandIO* io, CommandEnabler* object) {
    return io->readDouble(&self(object)->presetParams[Slot]);
}

// Counts from a file are held to what the sliders allow: a zero would divide by
// zero in the builders and a huge one would make points without end.
template <int Slot, int Lo, int Hi>
int readCountParam(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    self(object)->presetParams[Slot] = clampPresetCount(value, Lo, Hi);
    return 0;
}

}  // namespace composite_curve2_detail

CompositeCurve2::CompositeCurve2() {
    // The static's initialiser runs once per program, so the first shape built this way fills the
    // command table and later ones skip it.
    static const bool registered = (registerShapeCommands(this), true);
    (void)registered;
}

// Member by member; the copy of each curve list is a deep copy.
CompositeCurve2::CompositeCurve2(const CompositeCurve2& other) = default;
CompositeCurve2::CompositeCurve2(CompositeCurve2&& other) noexcept = default;

CompositeCurve2& CompositeCurve2::operator=(const CompositeCurve2& other) {
    assign(other);
    return *this;
}

CompositeCurve2& CompositeCurve2::operator=(CompositeCurve2&& other) noexcept = default;

CompositeCurve2::~CompositeCurve2() = default;

// Copies the settings and all three curve lists but not pointBlock_, which stays this shape's own.
// The copy assignment operator goes through here, so a new member has to be added to this list by
// hand or assignment will lose it.
void CompositeCurve2::assign(const CompositeCurve2& other) {
    if (this == &other) return;
    closed = other.closed;
    shapeType = other.shapeType;
    shapeX = other.shapeX;
    shapeY = other.shapeY;
    shapeWidth = other.shapeWidth;
    shapeHeight = other.shapeHeight;
    std::copy(std::begin(other.presetParams), std::end(other.presetParams), presetParams);
    pointModification = other.pointModification;
    mirror = other.mirror;
    rotAngle = other.rotAngle;
    selected = other.selected;
    baseCurves.assign(other.baseCurves);
    modifiedCurves.assign(other.modifiedCurves);
    mirroredCurves.assign(other.mirroredCurves);
}

// Empties the base curves and the point block and makes the shape custom. Position, size, preset
// parameters, switches, the closed bit and the modified and mirrored lists keep their values.
void CompositeCurve2::clear() {
    baseCurves = DynArray<Curve2>(0, 2);
    pointBlock_.storage = DynArray<CurvePoint2>();
    pointBlock_.dropShare();
    shapeType = ShapePreset::CUSTOM;
}

// Sizes count point slots, and one slot goes to the block's header, hence the + 1 on each request.
// With 9 points asked for and 30 expected, wanted is 31; if the pool keeps blocks that large, the
// size is the class that holds 31.
void SharedPointRoom::startBlock(int points) {
    // Room for every shape expected where the pool keeps a block that size; else the largest it
    // keeps, or the shape's own size past that. The block full before keeps its shares.
    const int64_t wanted = std::max<int64_t>(points, expected_) + 1;
    // The sum is made in 64 bits, so an expected count near the int limit cannot overflow before
    // it is compared with the pool's largest size.
    const size_t largest = curve_pool::kLargestPooled;
    size_t size = static_cast<size_t>(points) + 1;
    if (static_cast<uint64_t>(wanted) <= largest) {
        size = curve_pool::classSize(static_cast<size_t>(wanted));
    } else if (size < largest) {
        size = largest;
    }
    CurvePoint2* storage = DynArrayStorage<CurvePoint2>::allocate(size);
    // The header is constructed in the first slot of the storage itself, so size - 1 slots are
    // left for points.
    block_ = ::new (static_cast<void*>(storage)) SharedPointBlock{0, static_cast<int>(size)};
    next_ = block_->points();
    left_ = static_cast<int>(size) - 1;
}

// The old storage is let go first, so the reservation has no earlier points to carry over. The
// pointer returned belongs to pointBlock_ and lasts until the next call or clear().
CurvePoint2* CompositeCurve2::newPointBlock(int points) {
    DynArray<CurvePoint2>& block = pointBlock_.storage;
    block = DynArray<CurvePoint2>();
    block.reserveForOverwrite(
        static_cast<int>(DynArrayStorage<CurvePoint2>::pooledSize(static_cast<size_t>(points))));
    return block.data();
}

// Asks the first curve only: an anchor in a later curve is not looked for when the first has none.
CurvePoint2* CompositeCurve2::firstAnchor() {
    return baseCurves.isEmpty() ? nullptr : baseCurves[0].firstAnchor();
}

CurvePoint2* CompositeCurve2::lastAnchor() {
    return baseCurves.isEmpty() ? nullptr : baseCurves.fromEnd(0)->lastAnchor();
}

CurvePoint2* CompositeCurve2::lastPoint() {
    return baseCurves.isEmpty() ? nullptr : baseCurves.fromEnd(0)->lastPoint();
}

bool CompositeCurve2::hasDrawableCurve() const {
    for (const Curve2& c : baseCurves) {
        if (c.isDrawable()) return true;
    }
    return false;
}

bool CompositeCurve2::hasLinearCurve() const {
    for (const Curve2& c : baseCurves) {
        if (c.type == Curve2::Linear) return true;
    }
    return false;
}

// A shape that is already custom returns early, so its links are not refreshed by this call.
void CompositeCurve2::makeCustom() {
    if (shapeType == ShapePreset::CUSTOM) return;
    shapeType = ShapePreset::CUSTOM;
    updateLinks();
}

void CompositeCurve2::translate(double dx, double dy) {
    for (Curve2& c : baseCurves)
        c.translate(dx, dy);
    // A preset's own position moves along with its curves, so the two stay in step. A custom
    // shape's shapeX and shapeY are left alone, and so are the modified and mirrored lists.
    if (shapeType != ShapePreset::CUSTOM) {
        shapeX += dx;
        shapeY += dy;
    }
}

void CompositeCurve2::deselectAll() {
    selected = 0;
    for (Curve2& c : baseCurves)
        c.deselectAllPoints();
}

// Sets or clears the flag on every base point. The list gets pointers into the curves' own arrays,
// so they hold only until those arrays are reallocated; with on false nothing is appended.
void CompositeCurve2::selectAllPoints(DynArray<CurvePoint2*>* list, bool on) {
    for (Curve2& c : baseCurves) {
        for (CurvePoint2& p : c.points) {
            p.selected = on ? 1 : 0;
            if (on && list != nullptr) list->append(&p);
        }
    }
}

void CompositeCurve2::snapHandles(double tolerance) {
    for (Curve2& c : baseCurves)
        c.snapHandles(tolerance);
}

// Doubles are compared exactly. The preset parameters and the modified and mirrored lists take no
// part, so shapes that differ only in those compare equal.
bool CompositeCurve2::operator==(const CompositeCurve2& other) const {
    return shapeType == other.shapeType && shapeX == other.shapeX && shapeY == other.shapeY &&
           shapeWidth == other.shapeWidth && shapeHeight == other.shapeHeight &&
           rotAngle == other.rotAngle && selected == other.selected && closed == other.closed &&
           pointModification == other.pointModification && mirror == other.mirror &&
           baseCurves == other.baseCurves;
}

// The mirrored list wins when the caller allows it, the switch is on and it has curves.
// allowDerived governs that list only: with pointModification on, modifiedCurves is returned even
// when allowDerived is false or the list is empty.
DynArray<Curve2>& CompositeCurve2::curvesInEffect(bool allowDerived) {
    if (allowDerived && mirror && !mirroredCurves.isEmpty()) return mirroredCurves;
    if (pointModification) return modifiedCurves;
    return baseCurves;
}

// Recomputes the head, tail and closed flags of a list from where its curves' ends lie. The
// shape's own closed bit follows only when the list is baseCurves, so relinking another list
// cannot change it. With no curves, or an empty first curve, it returns before clearing anything
// and the old flags stand.
void CompositeCurve2::updateLinks(DynArray<Curve2>* list) {
    using namespace composite_curve2_detail;
    DynArray<Curve2>& curves = listOrBase(list);
    const bool own = &curves == &baseCurves;
    const int n = curves.count();
    if (n == 0 || curves[0].points.isEmpty()) return;
    constexpr uint16_t kLinkBits = Curve2::attachedHead | Curve2::attachedTail | Curve2::closed;
    // Old bits are cleared first because the code below only sets them; a join that no longer
    // exists would otherwise stay marked.
    for (Curve2& c : curves)
        c.setFlags(kLinkBits, 0);
    if (own) closed &= ~kClosedBit;

    // A single curve has no neighbour, so it can only close on itself. The early return above
    // guarantees it a point, which keeps index m - 1 valid.
    if (n == 1) {
        Curve2& c = curves[0];
        const int m = c.pointCount();
        const CurvePoint2& first = c.points[0];
        const CurvePoint2& last = c.points[m - 1];
        if (closesAlone(m, first.isAnchor() && last.isAnchor(), first.position(),
                        last.position())) {
            c.setFlags(Curve2::closed, 1);
            if (own) closed |= kClosedBit;
        }
        return;
    }
    // The test for curve i compares its end with the start of the next, and for the last curve
    // with curve 0: with n = 3, i = 2 looks at curve 0. An empty curve on either side counts as a
    // gap.
    const bool unbroken = linkChain(
        n,
        [&](int i) {
            const CurvePoint2* end = curves[i].lastPoint();
            const Curve2& next = curves[i + 1 < n ? i + 1 : 0];
            return end != nullptr && !next.points.isEmpty() &&
                   endsJoined(end->position(), next.points[0].position());
        },
        [&](int i, uint16_t bits) { curves[i].setFlags(bits, 1); });
    // Every curve then has an end; the chain closes on anchors.
    if (unbroken && own && curves[0].points[0].isAnchor() && curves[n - 1].lastPoint()->isAnchor())
        closed |= kClosedBit;
}

// Turns the order of the curves and the direction of each one, so the path runs over the same
// points backwards. Of curves A, B, C the outer two are swapped and each reversed, then B, where i
// equals j, is reversed once; a second reversal there would undo the first.
void CompositeCurve2::reverse(DynArray<Curve2>* list) {
    DynArray<Curve2>& curves = listOrBase(list);
    const int n = curves.count();
    for (int i = 0, j = n - 1; i <= j; ++i, --j) {
        if (i != j) std::swap(curves[i], curves[j]);
        curves[i].reverse();
        if (i != j) curves[j].reverse();
    }
}

// Turns the list so that it starts at a break between neighbours instead of having the break
// inside. Returns true when the list was turned, and false when there is no break or when several
// chains do not close on themselves. A curve without an anchor counts as a break on both sides.
bool CompositeCurve2::chainCurves() {
    using namespace composite_curve2_detail;
    const int n = baseCurves.count();
    int breaks = 0;
    int first = -1;
    for (int i = 1; i < n; ++i) {
        const CurvePoint2* start = baseCurves[i].firstAnchor();
        const CurvePoint2* end = baseCurves[i - 1].lastAnchor();
        if (start != nullptr && end != nullptr && samePosition(start, end)) continue;
        ++breaks;
        if (breaks == 1) {
            // Only the first break is remembered, since that is where the list will be turned; a
            // second one settles the outcome at once, so later ones are not counted.
            first = i;
            continue;
        }
        // Several chains: only a list that closes on itself is turned, and then
        // relinked.
        const CurvePoint2* head = baseCurves[0].firstAnchor();
        const CurvePoint2* tail = baseCurves[n - 1].lastAnchor();
        if (head == nullptr || tail == nullptr || !samePosition(head, tail)) return false;
        std::rotate(baseCurves.begin(), baseCurves.begin() + first, baseCurves.end());
        updateLinks();
        return true;
    }
    if (breaks == 0) return false;
    // With A, B, C, D and the only break before C, first is 2 and the order becomes C, D, A, B.
    // The links are not recomputed on this path.
    std::rotate(baseCurves.begin(), baseCurves.begin() + first, baseCurves.end());
    return true;
}

// Rebuilds the base list with cubics only. Bezier curves are copied as they are, a polyline of 4
// vertices becomes 3 separate four-point curves, and empty polylines and curves of any other type
// are left out. Pointers into the old curves are invalid afterwards.
void CompositeCurve2::convertToBezier() {
    using namespace composite_curve2_detail;
    DynArray<Curve2> converted(0, 2);
    for (const Curve2& c : baseCurves) {
        if (c.type == Curve2::Bezier) {
            converted.append(c);
            continue;
        }
        if (c.type != Curve2::Linear || c.points.isEmpty()) continue;
        // A lone vertex has no segment to convert, so it becomes an anchor with one handle on the
        // same spot and the point is not lost.
        if (c.pointCount() == 1) {
            Curve2 b;
            b.type = Curve2::Bezier;
            b.appendPointRecord(c.points[0]);
            CurvePoint2 handle = c.points[0];
            handle.pType = CurvePoint2::HANDLE_FIXED;
            b.appendPointRecord(handle);
            converted.append(b);
            continue;
        }
        for (int i = 0; i + 1 < c.pointCount(); ++i) {
            const CurvePoint2& p = c.points[i];
            const CurvePoint2& q = c.points[i + 1];
            Curve2 b;
            b.type = Curve2::Bezier;
            b.appendPointRecord(bezierEnd(p));
            b.appendPointRecord(bezierHandleAt(p));
            b.appendPointRecord(bezierHandleAt(q));
            b.appendPointRecord(bezierEnd(q));
            b.computeLength();
            converted.append(b);
        }
    }
    baseCurves = std::move(converted);
    // The split pieces are new curves, so their joins have to be found again.
    updateLinks();
}

// Reverses only when the last anchor has the smaller y; level ends keep their direction.
void CompositeCurve2::orientUpward() {
    const CurvePoint2* first = firstAnchor();
    const CurvePoint2* last = lastAnchor();
    if (first != nullptr && last != nullptr && last->y < first->y) reverse();
}

// Finds the point just before a curve's closing anchor, where that anchor is a or b. Points are
// matched by address, not by position, so the arguments must point into the list searched. The
// first curve in list order wins: for a four-point cubic it gives point 2.
CurvePoint2* CompositeCurve2::handleBefore(const CurvePoint2* a, const CurvePoint2* b,
                                           DynArray<Curve2>* list) {
    for (Curve2& c : listOrBase(list)) {
        const int n = c.pointCount();
        if (c.type != Curve2::Bezier || n < 2) continue;
        CurvePoint2* end = c.point(n - 1);
        if ((end == a || end == b) && end->isAnchor()) return c.point(n - 2);
    }
    return nullptr;
}

// The counterpart of handleBefore for a curve's opening anchor: it gives point 1 of the first
// Bezier curve that starts at a or b.
CurvePoint2* CompositeCurve2::handleAfter(const CurvePoint2* a, const CurvePoint2* b,
                                          DynArray<Curve2>* list) {
    for (Curve2& c : listOrBase(list)) {
        if (c.type != Curve2::Bezier || c.pointCount() < 2) continue;
        CurvePoint2* start = c.point(0);
        if ((start == a || start == b) && start->isAnchor()) return c.point(1);
    }
    return nullptr;
}

// Gives the neighbouring curve's end that lies on the same spot as this one, so both halves of a
// join can be handled together. The point is found by address and must be the first or last of its
// curve; an inner point gives null.
CurvePoint2* CompositeCurve2::joinedEndPoint(const CurvePoint2* point, DynArray<Curve2>* list) {
    DynArray<Curve2>& curves = listOrBase(list);
    const int n = curves.count();
    const auto near = [point](const CurvePoint2* q) {
        return q != nullptr && std::fabs(q->x - point->x) < 1e-6 &&
               std::fabs(q->y - point->y) < 1e-6;
    };
    for (int i = 0; i < n; ++i) {
        Curve2& c = curves[i];
        if (c.points.isEmpty()) continue;
        if (point == c.point(0)) {
            // Adding n before the modulo keeps the index from going negative: for i = 0 and n = 3
            // it is 2, the last curve. A single curve is its own neighbour, so its two ends pair
            // when they meet.
            CurvePoint2* q = curves[(i + n - 1) % n].lastPoint();
            return near(q) ? q : nullptr;
        }
        if (point == c.lastPoint()) {
            Curve2& next = curves[(i + 1) % n];
            CurvePoint2* q = next.points.isEmpty() ? nullptr : next.point(0);
            return near(q) ? q : nullptr;
        }
    }
    return nullptr;
}

// Looks up the first point within tolerance of the position, then searches back from it, at most
// into the one curve before. At a join the earlier curve's end is normally met first, so the
// search stays in that curve; the copy of the position at the other side is skipped by the anchor
// search.
CurvePoint2* CompositeCurve2::previousAnchor(const Vector2& position, DynArray<Curve2>* list) {
    using namespace composite_curve2_detail;
    DynArray<Curve2>& curves = listOrBase(list);
    const int n = curves.count();
    for (int i = 0; i < n; ++i) {
        Curve2& c = curves[i];
        for (int j = 0; j < c.pointCount(); ++j) {
            if (!matches(c.points[j], position)) continue;
            if (CurvePoint2* p = anchorBackward(c, j - 1, position)) return p;
            Curve2& previous = curves[(i + n - 1) % n];
            return anchorBackward(previous, previous.pointCount() - 1, position);
        }
    }
    return nullptr;
}

// Searches forward in the same way. At a join the found point is the last of its curve, so the
// search goes on in the next one, whose start is skipped because it lies on the position too.
CurvePoint2* CompositeCurve2::nextAnchor(const Vector2& position, DynArray<Curve2>* list) {
    using namespace composite_curve2_detail;
    DynArray<Curve2>& curves = listOrBase(list);
    const int n = curves.count();
    for (int i = 0; i < n; ++i) {
        Curve2& c = curves[i];
        for (int j = 0; j < c.pointCount(); ++j) {
            if (!matches(c.points[j], position)) continue;
            if (CurvePoint2* p = anchorForward(c, j + 1, position)) return p;
            return anchorForward(curves[(i + 1) % n], 0, position);
        }
    }
    return nullptr;
}

// Walks the curves by length to the fraction t of the whole. With lengths 2 and 6 and t = 0.5, s
// is 4: the first curve ends at 2, so the second is evaluated at (4 - 2) / 6, a third of its way.
// Values outside 0 to 1 give the ends; without curves the result is a default vector and normal is
// not written.
Vector2 CompositeCurve2::pointAtFraction(bool allowDerived, double t, Vector2* normal) {
    DynArray<Curve2>& curves = curvesInEffect(allowDerived);
    const int n = curves.count();
    if (n == 0) return {};
    // Done before any length is summed, so the total and the walk below use the same figures.
    for (Curve2& c : curves)
        c.resolveLength();
    if (t <= 0.0) return curves[0].evaluate(0.0, normal);
    if (t >= 1.0) return curves[n - 1].evaluate(1.0, normal);
    double total = 0.0;
    for (const Curve2& c : curves)
        total += c.length;
    const double s = t * total;
    double walked = 0.0;
    for (const Curve2& c : curves) {
        if (walked + c.length >= s) {
            // A curve of no length is met only where s sits on its start.
            const double u = c.length > 0.0 ? (s - walked) / c.length : 0.0;
            return c.evaluate(u, normal);
        }
        walked += c.length;
    }
    return curves[n - 1].evaluate(1.0, normal);
}

// The opposite direction of pointAtFraction, but over the base curves only, whatever list is in
// effect. When no curve holds the point, fraction is left unwritten.
bool CompositeCurve2::fractionAtPoint(Vector2* position, double tolerance, double* fraction) const {
    double walked = 0.0;
    for (const Curve2& c : baseCurves) {
        if (!c.findPointAlong(position, tolerance, &walked)) continue;
        double total = 0.0;
        for (const Curve2& d : baseCurves)
            total += d.resolvedLength();
        *fraction = total > 0.0 ? walked / total : 0.0;
        return true;
    }
    return false;
}

// Uses the first curve whose end points enclose x, so at a shared end the earlier curve answers.
// The curves are expected to run from left to right, as fitToUnitSquare arranges for the whole; 0
// is returned when x lies in none.
double CompositeCurve2::yAtX(bool allowDerived, double x, Vector2* normal) {
    for (const Curve2& c : curvesInEffect(allowDerived)) {
        if (c.points.isEmpty()) continue;
        if (c.points[0].x <= x && x <= c.lastPoint()->x) return c.pointAtX(x, normal).y;
    }
    return 0.0;
}

// Scales the base curves into a graph from 0 to 1 on both axes. A path that ends left of its start
// is reversed first, so that x grows along it.
void CompositeCurve2::fitToUnitSquare() {
    const int n = baseCurves.count();
    if (n > 0) {
        const CurvePoint2* start =
            baseCurves[0].points.isEmpty() ? nullptr : baseCurves[0].point(0);
        const CurvePoint2* end = baseCurves[n - 1].lastPoint();
        if (start != nullptr && end != nullptr && end->x < start->x) reverse();
    }
    // Bounds over the anchors: a cubic's handles may stick out of the graph.
    double xMin = 1e20;
    double xMax = -1e20;
    double yMin = 1e20;
    double yMax = -1e20;
    for (const Curve2& c : baseCurves) {
        const int m = c.pointCount();
        for (int i = 0; i < m; ++i) {
            if (c.type == Curve2::Bezier && ((m == 4 && (i == 1 || i == 2)) || (m == 3 && i == 1)))
                continue;
            xMin = std::min(xMin, c.points[i].x);
            xMax = std::max(xMax, c.points[i].x);
            yMin = std::min(yMin, c.points[i].y);
            yMax = std::max(yMax, c.points[i].y);
        }
    }
    // A span below 0.001 keeps the scale 1, which avoids dividing by nearly zero: a level line is
    // only shifted to y = 0. For x from 10 to 30 the scale is 0.05, and x = 15 becomes 0.25.
    const double sx = std::fabs(xMax - xMin) >= 0.001 ? 1.0 / (xMax - xMin) : 1.0;
    const double sy = std::fabs(yMax - yMin) >= 0.001 ? 1.0 / (yMax - yMin) : 1.0;
    double keptY = 0.0;
    for (int k = 0; k < n; ++k) {
        Curve2& c = baseCurves[k];
        for (CurvePoint2& p : c.points) {
            p.x = (p.x - xMin) * sx;
            p.y = (p.y - yMin) * sy;
            // Snaps nearly exact ends to 0 and 1, and also pulls in handles that reach past the
            // sides. y has no such limit, so a handle may still rise above or fall below the
            // graph.
            if (p.x < 0.0001) p.x = 0.0;
            if (p.x > 0.9999) p.x = 1.0;
        }
        if (k == 0 && !c.points.isEmpty()) keptY = c.points[0].y;
        c.computeLength();
    }
    if (n > 0) {
        Curve2& last = baseCurves[n - 1];
        CurvePoint2* end = last.lastPoint();
        // When the path ends within 0.1 of the height it started at, the end takes exactly that
        // height, so the graph can repeat without a step. The length was computed before this move
        // and has to be redone.
        if (end != nullptr && !baseCurves[0].points.isEmpty() && std::fabs(end->y - keptY) < 0.1) {
            end->y = keptY;
            last.computeLength();
        }
    }
}

// Position, size and parameters are written for presets only, but the base curves always follow.
// The modified and mirrored lists are not written. The first curve that returns non-zero stops the
// writing, and its code is passed on.
int CompositeCurve2::writeCommands(CommandIO* io) {
    io->printLine("closed %d\n", static_cast<int>(closed));
    io->printLine("shapeType \"%s\"\n", presetName(shapeType));
    if (shapeType != ShapePreset::CUSTOM) {
        io->printLine("shapeX %g\n", shapeX);
        io->printLine("shapeY %g\n", shapeY);
        io->printLine("shapeWidth %g\n", shapeWidth);
        io->printLine("shapeHeight %g\n", shapeHeight);
        writePresetParams(io);
    }
    io->printLine("pointModification %d\n", pointModification ? 1 : 0);
    io->printLine("mirror %d\n", mirror ? 1 : 0);
    io->printLine("rotAngle %g\n", rotAngle);
    for (Curve2& c : baseCurves) {
        const int r = c.writeObject(io);
        if (r != 0) return r;
    }
    return 0;
}

// One table serves every shape; as a local static it is built on the first call, so it exists by
// the time it is first used.
NameTable& CompositeCurve2::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void CompositeCurve2::registerShapeCommands(CompositeCurve2* shape) {
    using namespace composite_curve2_detail;
    using C = CompositeCurve2;
    shape->registerCommand("begin", readBegin);
    shape->registerCommand("closed", readClosed);
    shape->registerCommand("end", readEnd);
    shape->registerCommand("shapeType", readShapeType);
    shape->registerCommand("shapeX", readField<&C::shapeX>);
    shape->registerCommand("shapeY", readField<&C::shapeY>);
    shape->registerCommand("shapeWidth", readField<&C::shapeWidth>);
    shape->registerCommand("shapeHeight", readField<&C::shapeHeight>);
    shape->registerCommand("pointModification", readSwitch<&C::pointModification>);
    shape->registerCommand("mirror", readSwitch<&C::mirror>);
    shape->registerCommand("rotAngle", readField<&C::rotAngle>);
    // The parameter slots are shared between presets: polyNumSides, starNumSides and gearNumSides
    // all land in slot 0, so the last one read wins. The side, point and tooth counts go through
    // the clamping handler; the other parameters are stored as read.
    shape->registerCommand("roundRectRoundnessPercent", readParam<0>);
    shape->registerCommand("polyNumSides", readCountParam<0, kPolySidesMin, kPolySidesMax>);
    shape->registerCommand("starNumSides", readCountParam<0, kStarPointsMin, kStarPointsMax>);
    shape->registerCommand("starValleyPercent", readParam<1>);
    shape->registerCommand("starTipRoundness", readParam<2>);
    shape->registerCommand("starValleyRoundness", readParam<3>);
    shape->registerCommand("plusHorizThickness", readParam<0>);
    shape->registerCommand("plusVertThickness", readParam<1>);
    shape->registerCommand("plusHorizOffsetPercent", readParam<2>);
    shape->registerCommand("plusVertOffsetPercent", readParam<3>);
    shape->registerCommand("gearNumSides", readCountParam<0, kGearTeethMin, kGearTeethMax>);
    shape->registerCommand("gearOuterThickness", readParam<1>);
    shape->registerCommand("gearInnerThickness", readParam<2>);
    shape->registerCommand("gearValleyPercent", readParam<3>);
}
