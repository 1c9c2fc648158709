#pragma once

#include <cmath>
#include <cstdint>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/curve2.h"
#include "geometry/curve_point2.h"
#include "geometry/shape_presets.h"

// A block of points that several shapes share (see SharedPointRoom): its first record's room holds
// the count of shares and the block's size, and the block goes with its last share. The count is
// plain: the shapes of one outline are made, copied and dropped on one thread at a time.
struct SharedPointBlock {
    int shares;
    int size;  // records, this first one included

    CurvePoint2* points() { return reinterpret_cast<CurvePoint2*>(this) + 1; }
    static void release(SharedPointBlock* block) noexcept {
        if (--block->shares == 0)
            DynArrayStorage<CurvePoint2>::deallocate(reinterpret_cast<CurvePoint2*>(block),
                                                     static_cast<size_t>(block->size));
    }
};
static_assert(sizeof(SharedPointBlock) <= sizeof(CurvePoint2));

// Room for the points of shapes built one after another (a glyph's contours) in blocks they
// share: most glyphs take one block from the pool instead of one a contour. Each shape made in
// it (CompositeCurve2::rebuildInSharedBlock) holds a share of its block; the room holds none and
// may go before the shapes.
class SharedPointRoom {
  public:
    // `expected` bounds the records all the shapes will ask for: the first block's size where
    // the pool keeps one that large.
    explicit SharedPointRoom(int64_t expected) : expected_(expected) {}
    SharedPointRoom(const SharedPointRoom&) = delete;
    SharedPointRoom& operator=(const SharedPointRoom&) = delete;

    // Room for `points` records in a block whose share goes to `share`.
    CurvePoint2* take(int points, SharedPointBlock*& share) {
        if (points > left_) [[unlikely]]
            startBlock(points);
        CurvePoint2* p = next_;
        next_ += points;
        left_ -= points;
        ++block_->shares;
        share = block_;
        return p;
    }

  private:
    void startBlock(int points);

    int64_t expected_;
    SharedPointBlock* block_ = nullptr;
    CurvePoint2* next_ = nullptr;
    int left_ = -1;  // -1 before the first block, so that even a shape of no points starts one
};

// One shape of an outline: a closed or open path of curves. A preset shape also keeps the centre,
// size, rotation and parameters its base curves were built from. Only the base curves are saved
// and edited; the point-modified and mirrored lists are derived from them.
class CompositeCurve2 : public CommandEnabler {
  public:
    // Bit of `closed`.
    static constexpr uint32_t kClosedBit = 1;
    // Two curve ends are joined when x and y each differ by at most this much.
    static constexpr double kJoinTolerance = 0.0001;

    uint32_t closed = 0;
    ShapePreset shapeType = ShapePreset::CUSTOM;
    double shapeX = 0.0;
    double shapeY = 0.0;
    double shapeWidth = 0.0;
    double shapeHeight = 0.0;
    // Meaning by preset: see the preset keywords; zero on a fresh shape.
    double presetParams[kPresetParamCount] = {0.0, 0.0, 0.0, 0.0, 0.0};
    uint8_t pointModification = 0;
    uint8_t mirror = 0;
    double rotAngle = 0.0;  // degrees, counter-clockwise
    uint8_t selected = 0;   // never saved
    // Its curves may borrow their points from the shape's point block (resetWithPointBlock), so
    // the list is moved only with its shape; a copy of it owns its points.
    DynArray<Curve2> baseCurves{0, 2};
    DynArray<Curve2> modifiedCurves{0, 10};
    DynArray<Curve2> mirroredCurves{0, 10};

    CompositeCurve2();
    CompositeCurve2(const CompositeCurve2& other);
    CompositeCurve2(CompositeCurve2&& other) noexcept;
    CompositeCurve2& operator=(const CompositeCurve2& other);
    CompositeCurve2& operator=(CompositeCurve2&& other) noexcept;
    ~CompositeCurve2() override;

    void assign(const CompositeCurve2& other);
    // Base curves emptied and released, CUSTOM; derived lists and other fields stay.
    void clear();
    // As clear, then `curves` fresh base curves and room for `points` points in one block that
    // the shape keeps and those curves may borrow (DynArray::borrow), each its own part: a
    // shape built whole needs no point array per curve. The block goes when the shape is
    // cleared or destroyed, and with the shape when it is moved; a copy of the shape owns its
    // points.
    CurvePoint2* resetWithPointBlock(int curves, int points);
    // As resetWithPointBlock, but each curve is made whole, never default-made and then
    // overwritten: make(slot, k, block) constructs curve k at slot (placement new), where block
    // is the shape's block of room for `points`, for make to hand out to the curves it makes.
    template <typename MakeCurve>
    void rebuildWithPointBlock(int curves, int points, MakeCurve make);
    // The same, with fill(block) run on the block before the first curve is made: for a builder
    // that writes the points in an order of its own and then the curves that borrow them.
    template <typename FillPoints, typename MakeCurve>
    void rebuildWithPointBlock(int curves, int points, FillPoints fill, MakeCurve make);
    // The same, with every curve made by one call, makeAll(slots, block, made), which constructs
    // curves 0 to `curves` - 1 at slots in order, adding one to made after each (see
    // DynArray::remakeAll): for a builder whose loop over its pieces keeps its state throughout.
    template <typename FillPoints, typename MakeCurves>
    void rebuildWithPointBlockInOneCall(int curves, int points, FillPoints fill,
                                        MakeCurves makeAll);
    // As rebuildWithPointBlockInOneCall, the points in room's block, shared with the other shapes
    // made in it. The shape holds its share until it is cleared, made again or destroyed, and
    // moves it along; a copy owns its points.
    template <typename FillPoints, typename MakeCurves>
    void rebuildInSharedBlock(SharedPointRoom& room, int curves, int points, FillPoints fill,
                              MakeCurves makeAll);

    // --- queries and small edits ---
    bool isClosed() const { return (closed & kClosedBit) != 0; }
    CurvePoint2* firstAnchor();
    CurvePoint2* lastAnchor();
    CurvePoint2* lastPoint();
    bool hasDrawableCurve() const;
    bool hasLinearCurve() const;
    void makeCustom();
    void translate(double dx, double dy);
    void deselectAll();
    // Sets every base point's selection flag; when on, appends a pointer to each point to list.
    void selectAllPoints(DynArray<CurvePoint2*>* list, bool on);
    void snapHandles(double tolerance);
    // Ignores presetParams and the derived lists.
    bool operator==(const CompositeCurve2& other) const;

    // The curve list drawing and sampling use: with allowDerived the mirrored curves (when
    // mirror is set and they exist), else the point-modified ones when pointModification is set,
    // else the base curves.
    DynArray<Curve2>& curvesInEffect(bool allowDerived);
    // The list in effect without derived curves.
    DynArray<Curve2>& activeCurves() { return curvesInEffect(false); }

    // --- operations on a curve list (the base list when none is given) ---
    void updateLinks(DynArray<Curve2>* list = nullptr);
    // The rule updateLinks follows, for builders that set a shape's links themselves.
    // Two curve ends are joined when x and y each differ by at most kJoinTolerance.
    static bool endsJoined(const Vector2& a, const Vector2& b) {
        return std::fabs(a.x - b.x) <= kJoinTolerance && std::fabs(a.y - b.y) <= kJoinTolerance;
    }
    // A lone curve is closed when it has three points at least and its ends are joined anchors.
    static bool closesAlone(int points, bool endsAreAnchors, const Vector2& first,
                            const Vector2& last) {
        return points >= 3 && endsAreAnchors && endsJoined(first, last);
    }
    // A chain of n >= 2 curves: where curve i ends at the next one's start (the last curve's
    // next is the first), curve i gets attachedTail and the next attachedHead. `meetsNext(i)`
    // tells whether curve i's end and the next start are joined, `link(i, bits)` adds bits to
    // curve i's flags. True when every curve meets the next.
    template <typename MeetsNext, typename Link>
    static bool linkChain(int n, MeetsNext meetsNext, Link link) {
        bool unbroken = true;
        for (int i = 0; i < n; ++i) {
            if (meetsNext(i)) {
                link(i, Curve2::attachedTail);
                link(i + 1 < n ? i + 1 : 0, Curve2::attachedHead);
            } else {
                unbroken = false;
            }
        }
        return unbroken;
    }
    void reverse(DynArray<Curve2>* list = nullptr);
    // Rotates the base list to start where its chain starts; true when it changed.
    bool chainCurves();
    void convertToBezier();
    void orientUpward();
    // The incoming handle of whichever of a, b ends a Bezier curve as an anchor; else null.
    CurvePoint2* handleBefore(const CurvePoint2* a, const CurvePoint2* b,
                              DynArray<Curve2>* list = nullptr);
    // The outgoing handle of whichever of a, b starts a Bezier curve as an anchor; else null.
    CurvePoint2* handleAfter(const CurvePoint2* a, const CurvePoint2* b,
                             DynArray<Curve2>* list = nullptr);
    // The coincident end of the neighbouring curve at a curve's first or last point; else null.
    CurvePoint2* joinedEndPoint(const CurvePoint2* point, DynArray<Curve2>* list = nullptr);
    CurvePoint2* previousAnchor(const Vector2& position, DynArray<Curve2>* list = nullptr);
    CurvePoint2* nextAnchor(const Vector2& position, DynArray<Curve2>* list = nullptr);
    // The point at fraction t of the cached lengths; (0, 0) on an empty list.
    Vector2 pointAtFraction(bool allowDerived, double t, Vector2* normal);
    // How far along the base curves the position lies, as a fraction of their total length.
    bool fractionAtPoint(Vector2* position, double tolerance, double* fraction) const;

    // --- function graphs over the unit square ---
    double yAtX(bool allowDerived, double x, Vector2* normal);
    void fitToUnitSquare();

    // --- presets ---
    // Rebuilds the base curves from the preset description; counts outside the sliders' ranges
    // are clamped first.
    void rebuildShape();
    void buildRect(double w, double h);
    void buildRoundRect(double w, double h, double roundness);
    void buildEllipse(double w, double h);
    void buildPoly(double w, double h, int sides);
    void buildStar(double w, double h, int points, double valley, double tipRoundness,
                   double valleyRoundness);
    void buildPlus(double w, double h, double horizontal, double vertical, double horizontalOffset,
                   double verticalOffset);
    void buildGear(double w, double h, int teeth, double tipWidth, double valleyWidth,
                   double valleyDepth, double holeSize);
    static const char* presetName(ShapePreset value);
    // An unknown word gives CUSTOM.
    static ShapePreset presetFromName(const char* word);
    // Slider positions in 0..1 (-1 for sliders the preset lacks) and their labels (null for
    // those); the number of sliders the preset has.
    int getPresetSliders(double positions[kPresetParamCount],
                         const char* labels[kPresetParamCount]) const;
    // Stores every position that is not -1 through the preset's slider mapping.
    void setPresetSliders(const double positions[kPresetParamCount]);

    // --- shape editing (base curves only) ---
    // The pen tool's step: starts, extends or closes the path with p. Always true.
    bool addPoint(const Vector2& position, bool joinStart, bool bezier);
    // Deletes the points at position (all points matching it), or without one the selected
    // points (with invert the unselected ones); with rejoin the gaps left are bridged. True when
    // some point was targeted.
    bool deleteSelectedPoints(const Vector2* position, bool rejoin, bool invert);
    // Splits the first base curve passing under the pick box (exact and broken as for
    // splitNearPoint); *newPoint gets the new joint (the second part's first point with
    // secondPart). False and a null point when no curve splits.
    bool insertPointAt(const Vector2& pick, const Vector2& pickMin, const Vector2& pickMax,
                       bool exact, bool secondPart, CurvePoint2** newPoint, bool broken);
    // Replaces Linear base curve index by straight cubics; the first anchor now at position, or
    // null when the index is outside the list or the curve is not Linear.
    CurvePoint2* convertCurveToBezier(int index, const Vector2& position);
    // Moves every curve from the first break of the chain on into other (emptied first). True
    // when there was a break.
    bool splitAtBreak(CompositeCurve2* other);
    // Drops a degenerate two-point first or last curve of a shape starting with a Bezier curve.
    bool removeDegenerateEndCurves();
    // Appends copies of the other's base curves moved by (dx, dy).
    void appendTranslated(const CompositeCurve2& other, double dx, double dy);
    // Drops short segments, closes tiny gaps between curves and trims the storage.
    void tidyImported();
    // Recomputes the handles of every cubic from its anchors and their tightness; returns 1.
    int computeAutoHandles();
    // Closes this shape (other == this) or appends other's curves to this one, joining this
    // shape's end to the end of other nearest otherEnd. *otherMerged tells the caller to delete
    // other. thisEnd is not used.
    bool join(CompositeCurve2* other, Vector2 thisEnd, Vector2 otherEnd, bool broken,
              bool* otherMerged);

    // --- command stream ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "CompositeCurve2"; }

  private:
    // resetWithPointBlock's new block.
    CurvePoint2* newPointBlock(int points);

    static void registerShapeCommands(CompositeCurve2* shape);
    // The preset's parameter lines of the writer.
    int writePresetParams(CommandIO* io);
    DynArray<Curve2>& listOrBase(DynArray<Curve2>* list) { return list ? *list : baseCurves; }

    // The storage behind resetWithPointBlock, or a share of a block (rebuildInSharedBlock):
    // moved with the shape, never copied (a copied shape's curves own their points).
    struct PointBlock {
        DynArray<CurvePoint2> storage;
        SharedPointBlock* shared = nullptr;
        PointBlock() = default;
        PointBlock(const PointBlock&) {}
        PointBlock(PointBlock&& other) noexcept
            : storage(std::move(other.storage)), shared(other.shared) {
            other.shared = nullptr;
        }
        // Kept: the curves this shape copies over may still borrow it.
        PointBlock& operator=(const PointBlock&) { return *this; }
        PointBlock& operator=(PointBlock&& other) noexcept {
            if (this != &other) {
                storage = std::move(other.storage);
                dropShare();
                shared = other.shared;
                other.shared = nullptr;
            }
            return *this;
        }
        ~PointBlock() {
            if (shared != nullptr) SharedPointBlock::release(shared);
        }
        // Once no curve borrows the block.
        void dropShare() noexcept {
            if (shared != nullptr) [[unlikely]] {
                SharedPointBlock::release(shared);
                shared = nullptr;
            }
        }
    };
    PointBlock pointBlock_;
};

namespace curve_pool {
// An outline's shape array: the outlines of a few glyphs or letters (a shape is about 200 bytes).
using ShapePool = ArrayPool<CompositeCurve2, 32, std::size_t{1} << 18>;
extern constinit thread_local ShapePool* tShapePool;
bool keepInFirstPool(CompositeCurve2* array, std::size_t k, std::size_t n) noexcept;
}  // namespace curve_pool

// An outline's shapes (one to a few) come from a pool kept per thread, as their curves do: a
// font's outlines are made and dropped by the thousand.
template <>
struct DynArrayStorage<CompositeCurve2> {
    static CompositeCurve2* allocate(size_t n) {
        return curve_pool::allocate<CompositeCurve2>(curve_pool::tShapePool,
                                                     curve_pool::classSize(n));
    }
    static void deallocate(CompositeCurve2* p, size_t n) noexcept {
        curve_pool::deallocate(curve_pool::tShapePool, curve_pool::keepInFirstPool, p,
                               curve_pool::classSize(n));
    }
};

// Inline: a font's outlines reset a shape for every contour.
inline CurvePoint2* CompositeCurve2::resetWithPointBlock(int curves, int points) {
    // The curves go first: no curve borrows the block when it is replaced.
    baseCurves = DynArray<Curve2>();
    baseCurves.reserve(curves);
    baseCurves.setCount(curves);
    shapeType = ShapePreset::CUSTOM;
    pointBlock_.dropShare();
    if (pointBlock_.storage.capacity() < points) return newPointBlock(points);
    return pointBlock_.storage.data();
}

template <typename MakeCurve>
void CompositeCurve2::rebuildWithPointBlock(int curves, int points, MakeCurve make) {
    auto nothing = [](CurvePoint2*) {};
    rebuildWithPointBlock(curves, points, nothing, make);
}

template <typename FillPoints, typename MakeCurve>
void CompositeCurve2::rebuildWithPointBlock(int curves, int points, FillPoints fill,
                                            MakeCurve make) {
    rebuildWithPointBlockInOneCall(curves, points, fill,
                                   [&](Curve2* slots, CurvePoint2* block, int& made) {
                                       for (; made < curves; ++made)
                                           make(slots + made, made, block);
                                   });
}

template <typename FillPoints, typename MakeCurves>
void CompositeCurve2::rebuildWithPointBlockInOneCall(int curves, int points, FillPoints fill,
                                                     MakeCurves makeAll) {
    // The curves go first: no curve borrows the block when it is replaced. A fresh shape has
    // none to drop (and remakeAll sets the step the empty list would have given).
    if (baseCurves.capacity() != 0 || curves < 1) baseCurves = DynArray<Curve2>();
    shapeType = ShapePreset::CUSTOM;
    pointBlock_.dropShare();
    CurvePoint2* block = pointBlock_.storage.capacity() < points ? newPointBlock(points)
                                                                 : pointBlock_.storage.data();
    fill(block);
    baseCurves.remakeAll(curves, [&](Curve2* slots, int& made) { makeAll(slots, block, made); });
}

template <typename FillPoints, typename MakeCurves>
void CompositeCurve2::rebuildInSharedBlock(SharedPointRoom& room, int curves, int points,
                                           FillPoints fill, MakeCurves makeAll) {
    // The curves go first, as above; then the block they borrowed. A fresh shape has neither.
    if (baseCurves.capacity() != 0 || curves < 1) baseCurves = DynArray<Curve2>();
    shapeType = ShapePreset::CUSTOM;
    pointBlock_.dropShare();
    if (pointBlock_.storage.capacity() != 0) [[unlikely]]
        pointBlock_.storage = DynArray<CurvePoint2>();
    // The share is taken before anything that may fail, so that the shape lets it go.
    CurvePoint2* block = room.take(points, pointBlock_.shared);
    fill(block);
    baseCurves.remakeAll(curves, [&](Curve2* slots, int& made) { makeAll(slots, block, made); });
}
