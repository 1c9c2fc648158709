#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/box3.h"
#include "core/vector3.h"
#include "platform/memory_block.h"
#include "scene/dag_node.h"

// The walk of a cast inside one object: an eight-wide box hierarchy over the boxes of the mesh
// elements, with the element test's triangles stored leaf by leaf, four to a pack, coordinate by
// coordinate. A node tests the ray against its eight child boxes at once and a leaf its triangles
// four at a time, with the element test's own float arithmetic; hits are kept as the object's
// element test keeps them one element after another, so the nearest element found is the same.
class ElementHierarchy {
  public:
    // Lists as large as the mesh: their memory comes back from one build to the next through the
    // process's kept mappings instead of as fresh pages.
    template <class T>
    using List = std::vector<T, plat::WorkingAllocator<T>>;

    // One fan triangle of an element as the element test computes it from the world copy: the
    // first corner and the two edges from it, in single precision.
    struct Triangle {
        float a[3];
        float e1[3];
        float e2[3];
    };

    // Builds over the elements' boxes; element e owns the fan triangles [first[e], first[e + 1])
    // in fan order, or triangle e alone when first is empty. The boxes are read again by every
    // cast: they must stay, unchanged, until the next build or clear. Memory failure throws
    // std::bad_alloc and leaves the hierarchy empty.
    void build(std::span<const Box3> boxes, std::span<const int32_t> first,
               std::span<const Triangle> triangles);
    // The same with element e's fan triangles written by write(context, e, out) as the leaves
    // take them (room for first[e + 1] - first[e] at out), so that no list of them all is made.
    using WriteTriangles = void (*)(const void* context, int32_t element, Triangle* out);
    void build(std::span<const Box3> boxes, std::span<const int32_t> first, const void* context,
               WriteTriangles write);
    void clear();
    bool empty() const { return nodes_ == nullptr; }
    // The nodes and the packs the last build wrote, where they lie (empty without a build): for
    // checks of what a build made and of the memory it made it in.
    std::span<const std::byte> nodeBytes() const {
        return {reinterpret_cast<const std::byte*>(nodes_), nodeCount_ * sizeof(Node)};
    }
    std::span<const std::byte> packBytes() const {
        return {reinterpret_cast<const std::byte*>(packs_), packCount_ * sizeof(Pack)};
    }

    // The length of the element test's segment in units of the direction.
    static constexpr double kSegmentReach = 100000.0;
    // What nearest found besides the element: its distance, and whether the hit point lies so
    // far inside the element's box that segmentReachesBox(box, origin, direction, reach, t)
    // answers yes at once for any box holding the elements' boxes, such as the object's, and
    // any reach up to 1e6 (the caller's test of that box is then answered).
    struct Hit {
        double t = 0.0;
        bool withinBoxes = false;
    };

    // The nearest element the element test accepts, with its distance in hit; -1 when none (hit
    // is then left as it was). o and d are the origin and direction in single precision, as the
    // element test takes them, and its segment runs from the origin kSegmentReach along the
    // direction. An element is decided by its first fan triangle the ray meets, taken when its
    // distance is not beyond the nearest so far and when the segment meets the element's box; of
    // two elements at the same distance the one of the larger index is kept, as a test of every
    // element in order keeps it, so that the shape of the hierarchy never decides between them.
    // (Inline: once the wide walk is chosen, every cast enters it straight from its caller,
    // which tests the ray's finiteness on its own lanes.)
    int nearest(const Vector3& origin, const Vector3& direction, const float o[3], const float d[3],
                Hit& hit) const {
        if (wideWalkChoice_.load(std::memory_order_relaxed) == kWideWalkTaken && nodes_ != nullptr)
            [[likely]]
            return nearestWide(origin, direction, hit);
        return nearestAsked(origin, direction, o, d, hit);
    }
    // The same for a caller without the single-precision copies: the wide walk's entry point
    // makes them from the lanes it reads the ray into, sparing the caller its conversions.
    // (The hierarchy is asked first: read before the choice, whose atomic load the compiler
    // does not look past, it is the read of a caller's own test of it.)
    int nearest(const Vector3& origin, const Vector3& direction, Hit& hit) const {
        if (nodes_ != nullptr && wideWalkChoice_.load(std::memory_order_relaxed) == kWideWalkTaken)
            [[likely]]
            return nearestWide(origin, direction, hit);
        return nearestAsked(origin, direction, hit);
    }
    // The same with the direction's inverse given as rayInverse makes it.
    int nearest(const Vector3& origin, const Vector3& direction, const double inverse[3],
                const float o[3], const float d[3], Hit& hit) const;
    // Whether casts take the AVX2 walk, as the first cast chose (no before it).
    static bool wideWalkChosen() {
        return wideWalkChoice_.load(std::memory_order_relaxed) == kWideWalkTaken;
    }
    // nearest on the AVX2 walk, for a caller compiled for AVX2, FMA and POPCNT once
    // wideWalkChosen() and the hierarchy is not empty: inline there from
    // element_hierarchy_wide.h, so that the caller and the walk keep one frame.
    int nearestOnWideWalk(const Vector3& origin, const Vector3& direction, Hit& hit) const;

    // Whether casts take the AVX2 walk (its box tests fused multiply-adds, its children
    // placed by counting) where the processor has AVX2, FMA and POPCNT (they do unless told not
    // to):
    // both walks find the same nearest element, and checks compare them.
    static void allowWideWalk(bool allowed);
    static bool wideWalkAvailable();
    // Whether builds put their elements into the bins with AVX2 where the processor has it (they
    // do unless told not to): both build the same hierarchy, and checks compare them.
    static void allowWideBinning(bool allowed);

  private:
    // Eight child boxes side by side, as wide as the vector unit's widest test: box[2a] the
    // minima and box[2a + 1] the maxima on axis a, each for children 0-7. child is where the
    // child lies, in steps of kRefStep bytes from node 0 (so that the walk reaches a child with
    // one address step and no multiplication): an inner node at or after node 0, a leaf's first
    // pack before it, where the packs lie (the leaf's last pack says it is the last). An unused
    // slot holds kNoChild and an inverted box that no ray enters.
    static constexpr int kWidth = 8;
    struct alignas(64) Node {
        float box[6][kWidth];
        int32_t child[kWidth];
    };
    static constexpr int32_t kNoChild = INT32_MIN;
    static constexpr size_t kRefStep = 8;
    // Four fan triangles coordinate by coordinate and the elements they belong to (-1 in the
    // padding of a leaf's last pack). In a leaf's last pack element[0] has kLastPack set. A
    // leaf's packs lie in pairs, each pair's two packs side by side on eight lanes (PackPair),
    // so that an eight-lane step reads its rows whole; a leaf of an odd count ends with a lone
    // pack. Both start with their elements: a pair's first one is never flagged, so element[0]
    // tells a lone pack from a pair, and row r of either lies (1 + r) rows of its lanes in.
    struct alignas(32) Pack {
        int32_t element[4];
        float a[3][4];
        float e1[3][4];
        float e2[3][4];
    };
    struct alignas(32) PackPair {
        int32_t element[8];
        float a[3][8];
        float e1[3][8];
        float e2[3][8];
    };
    static constexpr int32_t kLastPack = INT32_MIN;
    // The build's own lists, dropped before it returns.
    template <class T>
    using Scratch = std::vector<T, plat::ScratchAllocator<T>>;
    // The binary hierarchy the eight-wide one is gathered from.
    struct BinaryNode {
        float lo[3];
        float hi[3];
        int32_t begin;  // elements [begin, end) of the build order
        int32_t end;
        int32_t left = -1;   // the children, side by side; -1 for a leaf
        uint32_t packs = 0;  // a leaf's packs
    };
    struct Builder;
    struct BlockSink;
    struct PlacedSink;

    // The triangle part of the element test on four triangles: bit k of the result is set
    // when triangle k is met (at t[k]); their rows kStride floats apart from rows, the first
    // row's first lane (a lone pack's, kStride 4, or half of a pair's, kStride 8).
    template <int kStride>
    static unsigned testLanes(const float* rows, const float o[3], const float d[3], float t[4]);
    // The same on the eight triangles of a pair at once with AVX2 (bits 4-7 and t[4..7] its
    // second pack's); only where the processor has AVX2.
    static unsigned testPair(const PackPair& pair, const float o[3], const float d[3], float t[8]);
    // Whether the ray's point at t lies so well inside the box of the corners of the triangle on
    // lane k of a lone pack (kLanes 4) or a pair (kLanes 8) that the element's box test must
    // answer yes.
    template <int kLanes>
    static bool insideTriangleBox(const float* unit, int k, const Vector3& origin,
                                  const Vector3& direction, double t, double margin);
    // The same with the three axes on the lanes of one vector, for the AVX2 walk.
    template <int kLanes>
    static bool insideTriangleBoxWide(const float* unit, int k, const Vector3& origin,
                                      const Vector3& direction, double t, double margin);
    // Two packs written one after the other made into a pair in place.
    static void pairUp(Pack* two);
    // Whether the ray's point at t lies so well inside the element's box, by margin, that the
    // element's box test must answer yes; for the AVX2 walk.
    static bool insideElementBoxWide(const Box3& box, const Vector3& origin,
                                     const Vector3& direction, double t, double margin);
    // Where the walk starts: the ray's point where it enters the root box and the inverse
    // direction in single precision, that distance, the origin's distance along the ray from
    // that point (negative) as a float not above it, the element box test's rounding margin
    // (wide enough for the test of a box holding the root box's, see Hit) and the origin's
    // largest coordinate.
    struct WalkStart {
        alignas(16) float so[4];
        alignas(16) float inv[4];
        double start;
        float behind;
        double margin;
        double originScale;
    };
    // The walk of nearest from its start: on the vector unit the build targets, and on the
    // eight lanes of AVX2 with fused multiply-adds where the processor has them.
    // The element box test's rounding margin for a walk from an origin whose largest coordinate
    // is originScale (see segmentReachesBox; the point tested lies in the root box), taken for a
    // reach of 1e6 and with a root box's scale to spare: a hit that far inside its element's box
    // is inside the object's box by that test's margin (Hit::withinBoxes).
    double walkMargin(double originScale) const { return 1e-12 * (originScale + marginReach_); }
    int walk(const WalkStart& from, const Vector3& origin, const Vector3& direction,
             const float o[3], const float d[3], Hit& hit) const;
    int walkWide(const WalkStart& from, const Vector3& origin, const Vector3& direction,
                 const float o[3], const float d[3], Hit& hit) const;
    // Whether casts take the wide walk: 0 not yet asked, 1 no, kWideWalkTaken yes. Read by every
    // cast, so kept apart from the processor's answer, which is looked up once.
    static constexpr int kWideWalkTaken = 2;
    static std::atomic<int> wideWalkChoice_;
    static bool chooseWideWalk();
    static bool wideWalkTaken();
    // Whether the single-precision origin and direction are all finite (x - x is 0 then, NaN
    // otherwise): a ray that is not meets nothing, as the element test's arithmetic meets nothing
    // on it, and the walks' box tests need finite values.
    static bool finiteRay(const float a[3], const float b[3]) {
        const float sum = ((a[0] - a[0]) + (a[1] - a[1])) + ((a[2] - a[2]) + (b[0] - b[0])) +
                          ((b[1] - b[1]) + (b[2] - b[2]));
        return sum == 0.0f;
    }
    // nearest where the wide walk is not (yet) chosen, or the hierarchy empty.
    int nearestAsked(const Vector3& origin, const Vector3& direction, const float o[3],
                     const float d[3], Hit& hit) const;
    // The same, the single-precision copies made here.
    int nearestAsked(const Vector3& origin, const Vector3& direction, Hit& hit) const;
    // nearestOnWideWalk out of line, for callers compiled for any processor. Its entry point is
    // worked out on the four lanes of a vector: the same operations as nearest's own, axis by
    // axis, so the same start. It answers -1 at once for a ray that finiteRay turns away,
    // telling it from the origin and direction in double precision, and makes their
    // single-precision copies on the same lanes (a caller's copies are the same values).
    int nearestWide(const Vector3& origin, const Vector3& direction, Hit& hit) const;
    // Slots from..7 of node marked unused.
    static void unusedSlots(Node& node, int from);
    // The eight-wide node over the children of a binary node, with its subtree, written where
    // the sink puts it in the block; its index there.
    template <class Sink>
    int32_t gather(const Builder& builder, Sink& sink, int32_t binary) const;
    // The eight-wide nodes over the binary tree: the upper ones first, then the subtrees below
    // them after them in order, gathered on every thread.
    void gatherAll(Builder& builder);
    // writeLeaves fills the packs of every leaf placed.
    static void writeLeaves(const Builder& builder);
    // The block for the packs the builder counted and the nodes the collapse makes, grown from
    // the builder's items (their elements' order kept after it); the builder then writes into it.
    void place(Builder& builder);
    // The block cut down to the packs and nodes written.
    void trimBlock(Builder& builder);
    // Bytes from the block's first one to its first aligned for a node.
    size_t blockLead();
    // The block resized to hold `bytes` from its first byte aligned for a node, the bytes that
    // lay `lead` past its first one kept there, without clearing what it gains; that address.
    uintptr_t resizeBlock(size_t bytes, size_t lead);

    plat::MemoryBlock block_;      // the packs, then the nodes
    const Node* nodes_ = nullptr;  // node 0 is the root
    const Pack* packs_ = nullptr;
    size_t nodeCount_ = 0;
    size_t packCount_ = 0;
    std::span<const Box3> boxes_;  // the elements' boxes, the builder's caller's
    // The root box grown by twice the pad; the fourth lane lets every ray through from its
    // origin on, for the four-lane entry point.
    alignas(32) double rootLo_[4] = {0.0, 0.0, 0.0, 0.0};
    alignas(32) double rootHi_[4] = {0.0, 0.0, 0.0, INFINITY};
    // The margin's part that is the same for every ray: twice the largest coordinate or extent
    // of the root box, and the reach of 1e6.
    double marginReach_ = 1000000.0;
    double pad_ = 0.0;  // added around every box, so that rounding never loses a hit
};

// segmentHitsBox(box, origin, end) for end = origin + reach direction, answered at once when the
// ray's point at distance t lies well inside the box. (Inline: every cast asks it of the hit's
// object box, nearly always answered at once, and the end point is then never made.)
inline bool segmentReachesBox(const Box3& box, const Vector3& origin, const Vector3& direction,
                              double reach, double t) {
    // The segment test rounds its slab distances to within a few units in the last place of
    // the coordinates, the reach and the end point; a point of the ray farther than this
    // margin inside every face, well before the end, lies within every slab as the test
    // computes them, so the test answers yes.
    if (t >= 0.0 && t < 0.99 * reach) {
        const Vector3 p = origin + direction * t;
        // Written as the vector unit's maximum takes it, which the compiler then uses instead
        // of branching: the origin and the point are anywhere.
        auto largest = [](const Vector3& v) {
            const double x = std::abs(v.x);
            const double y = std::abs(v.y);
            const double z = std::abs(v.z);
            const double xy = x > y ? x : y;
            return xy > z ? xy : z;
        };
        const double m = 1e-12 * (largest(origin) + largest(p) + reach);
        // The six sides joined without branches: each is nearly always passed.
        if ((p.x > box.xMin + m) & (p.x < box.xMax - m) & (p.y > box.yMin + m) &
            (p.y < box.yMax - m) & (p.z > box.zMin + m) & (p.z < box.zMax - m)) {
            return true;
        }
    }
    return segmentHitsBox(box, origin, origin + direction * reach);
}
