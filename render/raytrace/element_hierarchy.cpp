#include "render/raytrace/element_hierarchy.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include <omp.h>

#include "core/invariant_check.h"
#include "core/parallel_threads.h"
#include "geometry/ray_triangle.h"
#include "render/raytrace/element_hierarchy_wide.h"
#include "render/raytrace/kd_tree.h"
#include "scene/dag_node.h"
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Nodes of up to kSmallLeaf elements are leaves (single triangles fill the two packs of one
// eight-lane step); up to kLeafElements when splitting does not pay by the surface-area
// estimate. That weighs a node's step as kNodeCost element tests: a step waits on memory, while
// a leaf tests its triangles eight at a time, so fewer, larger leaves make a shallower walk.
// Hierarchies of up to kSmallLeavesUpTo elements (a title's, whose nodes stay in the nearer
// caches) keep to leaves of kSmallLeaf: there the larger leaves' extra triangle steps cost more
// than the node steps they save.
constexpr int kSmallLeaf = 8;
constexpr int kLeafElements = 24;
constexpr double kNodeCost = 16.0;
constexpr int32_t kSmallLeavesUpTo = 32768;
// The collapse into eight-wide nodes weighs a node's step against one eight-triangle step of a
// leaf (about alike in the walk's profile), each by the chance of a ray entering the box.
constexpr float kCollapseNodeStep = 1.0f;
constexpr float kCollapseTriangleStep = 1.0f;
constexpr int kBins = 16;
// Nodes of at least this many elements bin them into two sets of bins.
constexpr int kTwoBinSetsFrom = 64;
constexpr int kMaxDepth = 64;
// Nodes of at least this many elements, down to this depth, build their two halves as parallel
// tasks (each into a list of its own, put in place once the whole tree is split).
constexpr int kParallelFrom = 8192;
constexpr int kParallelDepth = 4;
// Nodes of at least this many elements bin and share out their elements in chunks of kChunk,
// each chunk a task of its own; the order they leave the elements in does not depend on the
// number of threads.
constexpr int32_t kChunkedFrom = 65536;
constexpr int32_t kChunk = 16384;
// Large hierarchies gather the eight-wide nodes of subtrees below this many elements on every
// thread; where they lie then depends on the element count only, not on the threads.
constexpr int32_t kGatherApartFrom = 65536;
constexpr int32_t kGatherApartBelow = 4096;
static_assert(hierarchy_walk::kStackSize >= 7 * kMaxDepth + 8,
              "a walk's stack holds the entries of the deepest hierarchy");

// In double precision, whether the corners are floats or doubles.
template <class T>
double halfArea(const T lo[3], const T hi[3]) {
    const double dx = static_cast<double>(hi[0]) - lo[0];
    const double dy = static_cast<double>(hi[1]) - lo[1];
    const double dz = static_cast<double>(hi[2]) - lo[2];
    return dx * dy + dy * dz + dz * dx;
}

// The float at or above x (at or below for down). Each cast takes one, so the neighbouring
// float comes from the bits rather than from a library call, and by arithmetic rather than a
// branch: whether the conversion rounded the wrong way is a coin toss a branch mispredicts.
inline float roundedFloat(double x, bool down) {
    const float f = static_cast<float>(x);
    const bool off = down ? static_cast<double>(f) > x : static_cast<double>(f) < x;
    if (f == 0.0f) {
        if (!off) return f;
        const float tiny = std::numeric_limits<float>::denorm_min();
        return down ? -tiny : tiny;
    }
    // Away from zero one step up in magnitude, towards it one down.
    const auto bits = std::bit_cast<uint32_t>(f);
    const uint32_t step = off ? 1u : 0u;
    return std::bit_cast<float>((f > 0.0f) != down ? bits + step : bits - step);
}

// The smaller and larger of two floats by the vector unit's own minimum and maximum (the
// compiler branches on std::min's order of equal values otherwise).
inline float lesserFloat(float a, float b) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return std::min(a, b);
#endif
}

inline float greaterFloat(float a, float b) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return std::max(a, b);
#endif
}

// The same for doubles, written as the vector unit's minimum and maximum take them (the second
// of a NaN), so that the compiler takes those instead of branching.
inline double lesserDouble(double a, double b) {
    return a < b ? a : b;
}

inline double greaterDouble(double a, double b) {
    return a > b ? a : b;
}

// The greater of v and 0 (which the compiler branches for, the constant aside).
inline double notBelowZero(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(v), _mm_setzero_pd()));
#else
    return v > 0.0 ? v : 0.0;
#endif
}

// Without branches: a ray's origin is anywhere.
inline double maxAbs(const Vector3& v) {
    return greaterDouble(greaterDouble(std::abs(v.x), std::abs(v.y)), std::abs(v.z));
}

}  // namespace

// Inlined into each walk, so that it takes the walk's instruction set: called from the AVX2 walk
// as a function of its own, its SSE instructions ran after eight-lane ones without the switch
// between the two being cleared, and each waited on the registers' upper halves.
template <int kLanes>
__attribute__((always_inline)) inline bool ElementHierarchy::insideTriangleBox(
    const float* unit, int k, const Vector3& origin, const Vector3& direction, double t,
    double margin) {
    // The element's box holds the box of the triangle's corners; the corners a + e1 and a + e2
    // lie within a few units in the last place of the edges of the true ones.
    if (!(t < 0.99 * 100000.0)) return false;
    const Vector3 p = origin + direction * t;
    const double at[3] = {p.x, p.y, p.z};
    // All three axes, joined without branches: the hit point's place in the box is not
    // predictable, and the three are cheaper than a mispredicted early exit.
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
        // The corners' extent from a, taken in single precision, where it is exact.
        const float e1 = unit[(4 + c) * kLanes + k];
        const float e2 = unit[(7 + c) * kLanes + k];
        const float below = lesserFloat(lesserFloat(e1, e2), 0.0f);
        const float above = greaterFloat(greaterFloat(e1, e2), 0.0f);
        const double m = margin + 1.2e-7 * (static_cast<double>(std::abs(e1)) +
                                            static_cast<double>(std::abs(e2)));
        const double a = unit[(1 + c) * kLanes + k];
        const double lo = a + static_cast<double>(below);
        const double hi = a + static_cast<double>(above);
        inside &= (at[c] > lo + m) & (at[c] < hi - m);
    }
    return inside;
}

// The walk, once for the vector unit the build targets and once, in element_hierarchy_wide.h,
// for AVX2 where the compiler can target it, chosen by the processor at the first cast.
#define FF_WALK_NAME walk
#define FF_WALK_TARGET
#include "render/raytrace/element_hierarchy_walk.inc"
#undef FF_WALK_NAME
#undef FF_WALK_TARGET
#if defined(FF_HIERARCHY_WIDE_WALK)
#define FF_WALK_HAS_WIDE 1
#else
int ElementHierarchy::walkWide(const WalkStart& from, const Vector3& origin,
                               const Vector3& direction, const float o[3], const float d[3],
                               Hit& hit) const {
    return walk(from, origin, direction, o, d, hit);
}
#endif

std::atomic<int> ElementHierarchy::wideWalkChoice_{0};

namespace {
std::atomic<bool> wideWalkAllowed{true};
}  // namespace

__attribute__((noinline)) bool ElementHierarchy::chooseWideWalk() {
    const bool taken = wideWalkAllowed.load(std::memory_order_relaxed) && wideWalkAvailable();
    wideWalkChoice_.store(taken ? kWideWalkTaken : 1, std::memory_order_relaxed);
    return taken;
}

// Inline in the entry points; the first cast asks the processor.
__attribute__((always_inline)) inline bool ElementHierarchy::wideWalkTaken() {
    const int choice = wideWalkChoice_.load(std::memory_order_relaxed);
    if (choice != 0) [[likely]]
        return choice == kWideWalkTaken;
    return chooseWideWalk();
}

void ElementHierarchy::allowWideWalk(bool allowed) {
    wideWalkAllowed.store(allowed, std::memory_order_relaxed);
    wideWalkChoice_.store(0, std::memory_order_relaxed);
}

bool ElementHierarchy::wideWalkAvailable() {
#if defined(FF_WALK_HAS_WIDE)
    static const bool available = __builtin_cpu_supports("avx2") != 0 &&
                                  __builtin_cpu_supports("fma") != 0 &&
                                  __builtin_cpu_supports("popcnt") != 0;
    return available;
#else
    return false;
#endif
}
#undef FF_WALK_HAS_WIDE

namespace {

// Four floats side by side: a point's three coordinates and a fourth lane kept at zero.
#if defined(__SSE2__)
using Quad = __m128;
inline Quad loadQuad(const float* p) {
    return _mm_load_ps(p);
}
inline void storeQuad(float* p, Quad q) {
    _mm_store_ps(p, q);
}
inline Quad splatQuad(float x) {
    return _mm_set1_ps(x);
}
inline Quad minQuad(Quad a, Quad b) {
    return _mm_min_ps(a, b);
}
inline Quad maxQuad(Quad a, Quad b) {
    return _mm_max_ps(a, b);
}
// -q, exactly (the sign bits flipped).
inline Quad negatedQuad(Quad q) {
    return _mm_xor_ps(q, _mm_set1_ps(-0.0f));
}
// Lanes 0-2 of q, lane 3 cleared.
inline Quad firstThree(Quad q) {
    return _mm_and_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}
// The midpoint of lo and hi: their sum rounds once and halving it is exact, so this is the float
// nearest to the midpoint, as when it is taken in double precision and rounded.
inline Quad centreQuad(Quad lo, Quad hi) {
    return _mm_mul_ps(_mm_add_ps(lo, hi), _mm_set1_ps(0.5f));
}
// The bins of a centre on the three axes at once: its offset from the lowest centre times the
// axis's scale, held within the bins, cut to an integer.
inline void binsOf(Quad centre, Quad lowest, Quad scale, Quad top, int32_t out[4]) {
    __m128 x = _mm_mul_ps(_mm_sub_ps(centre, lowest), scale);
    // (max takes its second operand for a NaN, so a NaN falls in bin 0.)
    x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(x));
}
// Bit a set where the bin of the centre on axis a (as binsOf gives it) lies above bin `cut`.
inline unsigned binsAbove(Quad centre, Quad lowest, Quad scale, Quad top, int cut) {
    __m128 x = _mm_mul_ps(_mm_sub_ps(centre, lowest), scale);
    x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), top);
    const __m128i above = _mm_cmpgt_epi32(_mm_cvttps_epi32(x), _mm_set1_epi32(cut));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(above)));
}
#else
struct Quad {
    float v[4];
};
inline Quad loadQuad(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
inline void storeQuad(float* p, Quad q) {
    for (int k = 0; k < 4; ++k)
        p[k] = q.v[k];
}
inline Quad splatQuad(float x) {
    return {{x, x, x, x}};
}
inline Quad minQuad(Quad a, Quad b) {
    for (int k = 0; k < 4; ++k)
        a.v[k] = a.v[k] < b.v[k] ? a.v[k] : b.v[k];
    return a;
}
inline Quad maxQuad(Quad a, Quad b) {
    for (int k = 0; k < 4; ++k)
        a.v[k] = a.v[k] > b.v[k] ? a.v[k] : b.v[k];
    return a;
}
inline Quad firstThree(Quad q) {
    q.v[3] = 0.0f;
    return q;
}
inline Quad negatedQuad(Quad q) {
    for (int k = 0; k < 4; ++k)
        q.v[k] = -q.v[k];
    return q;
}
inline Quad centreQuad(Quad lo, Quad hi) {
    for (int k = 0; k < 4; ++k)
        lo.v[k] = (lo.v[k] + hi.v[k]) * 0.5f;
    return lo;
}
inline void binsOf(Quad centre, Quad lowest, Quad scale, Quad top, int32_t out[4]) {
    for (int k = 0; k < 4; ++k) {
        const float x = (centre.v[k] - lowest.v[k]) * scale.v[k];
        out[k] = x > 0.0f ? static_cast<int32_t>(std::min(x, top.v[k])) : 0;
    }
}
inline unsigned binsAbove(Quad centre, Quad lowest, Quad scale, Quad top, int cut) {
    int32_t bins[4];
    binsOf(centre, lowest, scale, top, bins);
    unsigned above = 0;
    for (int k = 0; k < 4; ++k)
        above |= bins[k] > cut ? 1u << k : 0u;
    return above;
}
#endif

#if !defined(__SSE2__)
// halfArea of the box with corners lo and hi (fourth lanes equal), in single precision: it only
// compares splits.
inline float quadHalfArea(Quad lo, Quad hi) {
    const float dx = hi.v[0] - lo.v[0];
    const float dy = hi.v[1] - lo.v[1];
    const float dz = hi.v[2] - lo.v[2];
    return dx * dy + dy * dz + dz * dx;
}
#endif

// The halfArea of three boxes at once, given as their minima and negated maxima (fourth lanes
// equal): lane a is box a's, with the products dx dy, dy dz, dz dx summed in that order, as
// the plain version does. (The extents come negated, which no product of two of them shows.)
inline Quad turnedHalfAreas(const Quad lo[3], const Quad negHi[3]) {
#if defined(__SSE2__)
    __m128 x = _mm_add_ps(negHi[0], lo[0]);
    __m128 y = _mm_add_ps(negHi[1], lo[1]);
    __m128 z = _mm_add_ps(negHi[2], lo[2]);
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(x, y, z, w);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, y), _mm_mul_ps(y, z)), _mm_mul_ps(z, x));
#else
    Quad out{};
    for (int a = 0; a < 3; ++a)
        out.v[a] = quadHalfArea(lo[a], negatedQuad(negHi[a]));
    return out;
#endif
}

}  // namespace

struct ElementHierarchy::Builder {
    std::span<const Box3> boxes;
    std::span<const int32_t> first;  // empty: one triangle per element
    const void* context;             // the source of the elements' triangles
    WriteTriangles write;
    // An element's box in single precision (the world copy's coordinates are floats, so nothing
    // is lost), moved with the element as the nodes group them, so that each split reads its
    // elements in one run. lo[3] is zero; hi's fourth lane holds the element.
    struct alignas(16) Item {
        float lo[4];
        float hi[3];
        int32_t element;
    };
    // The elements, grouped by binary node, and where chunked nodes share out their elements
    // (as many): both at the start of the hierarchy's block, whose packs and nodes then go into
    // pages the splitting wrote rather than into fresh ones, which the system must clear first.
    std::span<Item> items;
    std::span<Item> sharedOut;
    // The items' elements in their order, for the leaves once the block holds the packs, and
    // each element's first lane in the packs (four a pack, from the first), for the triangles:
    // in the block after the packs and nodes (and after the items), given back once the leaves
    // are written.
    std::span<const int32_t> order;
    std::span<uint32_t> firstLanes;
    // A leaf's elements [begin, end) of items and its first pack.
    struct Leaf {
        int32_t begin;
        int32_t end;
        int32_t firstPack;
        uint32_t packs;
    };
    Scratch<Leaf> leaves;
    Scratch<BinaryNode> binary;
    // The eight-wide nodes and the packs, written straight into the hierarchy's block: the packs
    // the splitting counted, and as many nodes as the binary tree can make.
    size_t packsNeeded = 0;
    size_t itemBytes = 0;     // of the items and the shared-out list
    size_t nodesPlanned = 0;  // the nodes the collapse makes: the block holds this many
    Node* nodes = nullptr;
    Pack* packs = nullptr;
    // The walk's reference of node i and of a leaf whose packs start at pack p (see Node).
    static int32_t nodeRef(int32_t i) { return i * static_cast<int32_t>(sizeof(Node) / kRefStep); }
    int32_t leafRef(int32_t p) const {
        const auto packsBefore =
            static_cast<int64_t>(reinterpret_cast<uintptr_t>(nodes) -
                                 reinterpret_cast<uintptr_t>(packs + static_cast<size_t>(p)));
        return static_cast<int32_t>(-packsBefore / static_cast<int64_t>(kRefStep));
    }
    size_t nodeCount = 0;
    size_t packCount = 0;
    std::atomic<bool> outOfMemory{false};
    // The team of the build's parallel parts: the user's count, else the processors idle at the
    // start. Threads beyond them only wait for a turn, and OpenMP's waiting threads spin on
    // processors the working ones need: on a busy machine six threads built slower than one.
    int threads = 1;
    // The most elements a leaf takes when splitting does not pay.
    int leafElements = kLeafElements;

    // The box of a node's elements and the box of their centres (fourth lanes zero).
    struct alignas(16) Bounds {
        float lo[4] = {INFINITY, INFINITY, INFINITY, 0.0f};
        float hi[4] = {-INFINITY, -INFINITY, -INFINITY, 0.0f};
        float cLo[4] = {INFINITY, INFINITY, INFINITY, 0.0f};
        float cHi[4] = {-INFINITY, -INFINITY, -INFINITY, 0.0f};
    };
    // A node's bins on the three axes: each bin's box as its minima and its maxima negated, side
    // by side, so that one minimum takes an element in (on eight lanes at once with AVX2); the
    // maxima come back exactly as a maximum of the elements' would make them.
    struct alignas(32) Bin {
        float lo[4];
        float negHi[4];
    };
    struct Bins {
        Bin bin[3][kBins];
        int32_t count[3][kBins];
        // Only the bins in use are cleared: most nodes are small.
        void clear(int binCount) {
            for (int a = 0; a < 3; ++a) {
                for (int k = 0; k < binCount; ++k) {
                    storeQuad(bin[a][k].lo, splatQuad(INFINITY));
                    storeQuad(bin[a][k].negHi, splatQuad(INFINITY));
                    count[a][k] = 0;
                }
            }
        }
        // Minima and counts: in any order the same.
        void merge(const Bins& other, int binCount) {
            for (int a = 0; a < 3; ++a) {
                for (int k = 0; k < binCount; ++k) {
                    Bin& b = bin[a][k];
                    storeQuad(b.lo, minQuad(loadQuad(b.lo), loadQuad(other.bin[a][k].lo)));
                    storeQuad(b.negHi, minQuad(loadQuad(b.negHi), loadQuad(other.bin[a][k].negHi)));
                    count[a][k] += other.count[a][k];
                }
            }
        }
    };
    // Where an element's centre falls: its offset from the lowest centre times the scale, below
    // the top bin.
    struct Binning {
        Quad lowest;
        Quad scale;
        Quad top;
        int binCount;
    };
    // The elements [first, last) added into their bins.
    static void binItems(const Item* first, const Item* last, const Binning& how, Bins& into);
    static void binItemsNarrow(const Item* first, const Item* last, const Binning& how, Bins& into);
    static void binItemsWide(const Item* first, const Item* last, const Binning& how, Bins& into);
    static void putWide(const Item& item, const Binning& how, Bins& to);

    // The collapse's estimates, kWidth a binary node: [i - 1] is the least cost of the node's
    // subtree given as at most i children of an eight-wide node ([0]: the node itself, as an
    // eight-wide node or a leaf).
    Scratch<float> forestCost = {};
    // forestCost for every binary node, children before parents.
    void weighCollapse();
    // The children of the eight-wide node over inner binary node `node`: the cheapest way to give
    // its subtree as at most `width` subtrees, appended to kids.
    void forest(int32_t node, int width, int32_t* kids, int& count) const;
    // The eight-wide nodes the collapse makes under and with inner binary node `node`.
    size_t collapsedNodes(int32_t node) const;
    // What gather writes for that subtree: its nodes added to nodesMade, its leaves with packs
    // to leavesMade and those packs to packsMade.
    void measure(int32_t node, size_t& nodesMade, size_t& leavesMade, size_t& packsMade) const;
    // Splits node of `binary` (the whole tree, or a subtree's own list whose node 0 stands for
    // the subtree's root) and its children down to the leaves; the packs its leaves will fill.
    size_t split(Scratch<BinaryNode>& tree, int32_t node, int depth, const Bounds& bounds);
    int32_t triangles(size_t e) const { return first.empty() ? 1 : first[e + 1] - first[e]; }
    // The packs a leaf fills: its triangles in fours, the last started; kept in the leaf.
    size_t leafPacks(BinaryNode& leaf) const {
        size_t lanes = 0;
        for (int32_t i = leaf.begin; i < leaf.end; ++i) {
            const auto e = static_cast<size_t>(items[static_cast<size_t>(i)].element);
            lanes += static_cast<size_t>(triangles(e));
        }
        leaf.packs = static_cast<uint32_t>((lanes + 3) / 4);
        return leaf.packs;
    }
    // The subtree of root split (on this thread, or as tasks again) into a list of its own, its
    // node 0 standing for root: the tree's shape does not depend on which thread built what.
    void splitApart(const BinaryNode& root, int depth, const Bounds& bounds,
                    Scratch<BinaryNode>& own);
    // The subtrees split apart, in the order their slots were given them: a slot's node holds
    // kApartSubtree - k as its left child until placeSubtrees puts subtree k there, its other
    // nodes after the tree's. Their packs add up in apartPacks.
    static constexpr int32_t kApartSubtree = -2;
    std::mutex subtreesLock{};
    std::vector<std::unique_ptr<Scratch<BinaryNode>>> subtrees = {};
    std::atomic<size_t> apartPacks{0};
    void placeSubtrees();
};

// Where gather puts nodes and leaves: straight into the block, one after another (the upper
// nodes, or all of a small hierarchy).
struct ElementHierarchy::BlockSink {
    Builder& builder;
    int32_t apartBelow;  // inner children of fewer elements are gathered apart; 0 for none
    struct Apart {
        int32_t binary;  // the subtree's binary root
        int32_t node;    // the node and slot that refer to it
        int slot;
    };
    Scratch<Apart> apart;
    int32_t addNode() {
        FF_CHECK_LT(builder.nodeCount, builder.nodesPlanned);
        return static_cast<int32_t>(builder.nodeCount++);
    }
    Node& node(int32_t index) { return builder.nodes[index]; }
    // What a node's slot holds for a child that addNode or addLeaf gave: the block's own.
    int32_t ref(int32_t given) const {
        return given >= 0 ? Builder::nodeRef(given) : builder.leafRef(~given);
    }
    int32_t addLeaf(const BinaryNode& leaf) {
        if (leaf.packs == 0) return kNoChild;
        const auto firstPack = static_cast<int32_t>(builder.packCount);
        builder.leaves.push_back({leaf.begin, leaf.end, firstPack, leaf.packs});
        builder.packCount += leaf.packs;
        return ~firstPack;
    }
    // Whether the inner child is left to be gathered apart (its slot filled later).
    bool setAside(const BinaryNode& kid, int32_t binary, int32_t node, int slot) {
        if (kid.end - kid.begin >= apartBelow) return false;
        apart.push_back({binary, node, slot});
        return true;
    }
};

// Where gather puts a subtree's nodes and leaves when their places in the block are known
// beforehand: from the given node, leaf and pack on.
struct ElementHierarchy::PlacedSink {
    Builder& builder;
    size_t nodeAt;
    size_t leafAt;
    size_t packAt;
    int32_t addNode() { return static_cast<int32_t>(nodeAt++); }
    Node& node(int32_t index) { return builder.nodes[index]; }
    int32_t ref(int32_t given) const {
        return given >= 0 ? Builder::nodeRef(given) : builder.leafRef(~given);
    }
    int32_t addLeaf(const BinaryNode& leaf) {
        if (leaf.packs == 0) return kNoChild;
        const auto firstPack = static_cast<int32_t>(packAt);
        builder.leaves[leafAt++] = {leaf.begin, leaf.end, firstPack, leaf.packs};
        packAt += leaf.packs;
        return ~firstPack;
    }
    bool setAside(const BinaryNode&, int32_t, int32_t, int) { return false; }
};

namespace {
std::atomic<bool> wideBinningAllowed{true};
}  // namespace

void ElementHierarchy::allowWideBinning(bool allowed) {
    wideBinningAllowed.store(allowed, std::memory_order_relaxed);
}

void ElementHierarchy::Builder::binItems(const Item* first, const Item* last, const Binning& how,
                                         Bins& into) {
    if (wideBinningAllowed.load(std::memory_order_relaxed) && wideWalkAvailable())
        binItemsWide(first, last, how, into);
    else
        binItemsNarrow(first, last, how, into);
}

void ElementHierarchy::Builder::binItemsNarrow(const Item* first, const Item* last,
                                               const Binning& how, Bins& into) {
    auto put = [&how](const Item& item, Bins& to) {
        const Quad l = loadQuad(item.lo);
        const Quad negH = negatedQuad(firstThree(loadQuad(item.hi)));
        int32_t binned[4];
        binsOf(centreQuad(l, negatedQuad(negH)), how.lowest, how.scale, how.top, binned);
        for (int a = 0; a < 3; ++a) {
            Bin& bin = to.bin[a][binned[a]];
            storeQuad(bin.lo, minQuad(loadQuad(bin.lo), l));
            storeQuad(bin.negHi, minQuad(loadQuad(bin.negHi), negH));
            ++to.count[a][binned[a]];
        }
    };
    // Large runs put every other element into a second set of bins, merged afterwards: runs of
    // neighbouring elements then do not wait on each other's updates of the same bin.
    if (last - first >= kTwoBinSetsFrom) {
        Bins second;
        second.clear(how.binCount);
        for (; first + 1 < last; first += 2) {
            put(first[0], into);
            put(first[1], second);
        }
        if (first != last) put(*first, into);
        into.merge(second, how.binCount);
        return;
    }
    for (; first != last; ++first)
        put(*first, into);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"), always_inline)) inline void ElementHierarchy::Builder::putWide(
    const Item& item, const Binning& how, Bins& to) {
    // The element's minima and negated maxima in one register, and its bins.
    const __m128 l = _mm_load_ps(item.lo);
    const __m128 h =
        _mm_and_ps(_mm_load_ps(item.hi), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
    const __m256 both =
        _mm256_insertf128_ps(_mm256_castps128_ps256(l), _mm_xor_ps(h, _mm_set1_ps(-0.0f)), 1);
    __m128 x = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(l, h), _mm_set1_ps(0.5f)), how.lowest),
                          how.scale);
    x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), how.top);
    const __m128i binned = _mm_cvttps_epi32(x);
    const int k[3] = {_mm_cvtsi128_si32(binned), _mm_extract_epi32(binned, 1),
                      _mm_extract_epi32(binned, 2)};
    for (int a = 0; a < 3; ++a) {
        auto* bin = reinterpret_cast<float*>(&to.bin[a][k[a]]);
        _mm256_store_ps(bin, _mm256_min_ps(_mm256_load_ps(bin), both));
        ++to.count[a][k[a]];
    }
}

__attribute__((target("avx2"))) void ElementHierarchy::Builder::binItemsWide(const Item* first,
                                                                             const Item* last,
                                                                             const Binning& how,
                                                                             Bins& into) {
    if (last - first >= kTwoBinSetsFrom) {
        Bins second;
        second.clear(how.binCount);
        for (; first + 1 < last; first += 2) {
            putWide(first[0], how, into);
            putWide(first[1], how, second);
        }
        if (first != last) putWide(*first, how, into);
        into.merge(second, how.binCount);
        return;
    }
    for (; first != last; ++first)
        putWide(*first, how, into);
}
#else
void ElementHierarchy::Builder::binItemsWide(const Item* first, const Item* last,
                                             const Binning& how, Bins& into) {
    binItemsNarrow(first, last, how, into);
}
#endif

void ElementHierarchy::Builder::splitApart(const BinaryNode& root, int depth, const Bounds& bounds,
                                           Scratch<BinaryNode>& own) {
    try {
        own.reserve(2 * static_cast<size_t>((root.end - root.begin) / kSmallLeaf) + 2);
        own.push_back(root);
        apartPacks += split(own, 0, depth, bounds);
    } catch (const std::bad_alloc&) {
        // Exceptions do not cross a task; the build reports it when the tasks are done.
        outOfMemory = true;
    }
}

void ElementHierarchy::Builder::placeSubtrees() {
    if (subtrees.empty()) return;
    size_t total = binary.size();
    for (const auto& own : subtrees)
        total += own->size() - 1;
    binary.reserve(total);
    // Each slot that names a subtree takes the subtree's root, and the subtree's other nodes
    // follow the nodes placed so far, so children still lie after their parents; the slots of
    // subtrees inside it are met as the scan goes on.
    for (size_t i = 0; i < binary.size(); ++i) {
        if (binary[i].left > kApartSubtree) continue;
        const Scratch<BinaryNode>& own =
            *subtrees[static_cast<size_t>(kApartSubtree - binary[i].left)];
        const auto base = static_cast<int32_t>(binary.size());
        for (size_t j = 0; j < own.size(); ++j) {
            BinaryNode moved = own[j];
            if (moved.left >= 0)
                moved.left = moved.left == 0 ? static_cast<int32_t>(i) : base + moved.left - 1;
            if (j == 0)
                binary[i] = moved;
            else
                binary.push_back(moved);
        }
    }
    subtrees.clear();
}

size_t ElementHierarchy::Builder::split(Scratch<BinaryNode>& tree, int32_t node, int depth,
                                        const Bounds& bounds) {
    const int32_t begin = tree[static_cast<size_t>(node)].begin;
    const int32_t end = tree[static_cast<size_t>(node)].end;
    for (int a = 0; a < 3; ++a) {
        tree[static_cast<size_t>(node)].lo[a] = bounds.lo[a];
        tree[static_cast<size_t>(node)].hi[a] = bounds.hi[a];
    }
    const int32_t count = end - begin;
    if (count <= kSmallLeaf || depth >= kMaxDepth)
        return leafPacks(tree[static_cast<size_t>(node)]);

    // Binned surface-area split over the element centres: the boxes go into the bins of all
    // three axes in one pass over the elements.
    // Small nodes take as many bins as they have elements.
    const int binCount = std::min(kBins, count);
    alignas(16) float scales[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool live[3];
    for (int a = 0; a < 3; ++a) {
        const double extent = static_cast<double>(bounds.cHi[a]) - bounds.cLo[a];
        live[a] = extent > 0.0;
        // (Capped, so that a centre at the lowest one is at 0, not 0 times infinity.)
        if (live[a]) scales[a] = static_cast<float>(std::min<double>(binCount / extent, FLT_MAX));
    }
    const Quad scale = loadQuad(scales);
    const Quad topBin = splatQuad(static_cast<float>(binCount - 1));
    const Quad empty = splatQuad(INFINITY);
    const Quad inverted = splatQuad(-INFINITY);
    const Binning how{loadQuad(bounds.cLo), scale, topBin, binCount};
    const Quad cLo = how.lowest;
    const Item* all = items.data();
    Bins bins;
    bins.clear(binCount);
    const bool chunked = count >= kChunkedFrom;
    // (64-bit loop counters: the taskloops' own are.)
    const auto chunks = static_cast<uint64_t>((count + kChunk - 1) / kChunk);
    if (chunked) {
        std::vector<Bins> parts(static_cast<size_t>(chunks));
#pragma omp taskloop default(shared) grainsize(1)
        for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
            const auto c = static_cast<int32_t>(chunk);
            Bins& part = parts[static_cast<size_t>(c)];
            part.clear(binCount);
            const int32_t stop = std::min(end, begin + (c + 1) * kChunk);
            binItems(all + begin + c * kChunk, all + stop, how, part);
        }
        for (const Bins& part : parts)
            bins.merge(part, binCount);
    } else {
        binItems(all + begin, all + end, how, bins);
    }
    // The cost of each cut on the three axes at once, lane a of the sweeps for axis a: the bins
    // from the top down to k on the right, those up to k on the left.
    alignas(16) float rightArea[kBins][4];
    int32_t rightCount[kBins][3];
    Quad lo[3] = {empty, empty, empty};
    Quad negHi[3] = {empty, empty, empty};
    int32_t rc[3] = {0, 0, 0};
    for (int k = binCount - 1; k > 0; --k) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = minQuad(lo[a], loadQuad(bins.bin[a][k].lo));
            negHi[a] = minQuad(negHi[a], loadQuad(bins.bin[a][k].negHi));
            rc[a] += bins.count[a][k];
            rightCount[k][a] = rc[a];
        }
        storeQuad(rightArea[k], turnedHalfAreas(lo, negHi));
    }
    // Where leaves are kept small, a side is weighed by its elements rounded up to a pack's four:
    // a leaf's step tests whole packs, so that a part-filled one costs as much as a full one.
    const int32_t packRound = leafElements == kSmallLeaf ? 3 : 0;
    const int32_t packShift = leafElements == kSmallLeaf ? 2 : 0;
    auto weight = [packRound, packShift](int32_t n) { return (n + packRound) >> packShift; };
    double axisCost[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    int axisBin[3] = {0, 0, 0};
    int32_t lc[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        lo[a] = empty;
        negHi[a] = empty;
    }
    for (int k = 0; k + 1 < binCount; ++k) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = minQuad(lo[a], loadQuad(bins.bin[a][k].lo));
            negHi[a] = minQuad(negHi[a], loadQuad(bins.bin[a][k].negHi));
            lc[a] += bins.count[a][k];
        }
        alignas(16) float leftArea[4];
        storeQuad(leftArea, turnedHalfAreas(lo, negHi));
        for (int a = 0; a < 3; ++a) {
            if (lc[a] == 0 || rightCount[k + 1][a] == 0) continue;
            const double cost =
                static_cast<double>(leftArea[a]) * weight(lc[a]) +
                static_cast<double>(rightArea[k + 1][a]) * weight(rightCount[k + 1][a]);
            if (cost < axisCost[a]) {
                axisCost[a] = cost;
                axisBin[a] = k;
            }
        }
    }
    // The least cost, the first axis of equal ones.
    double bestCost = DBL_MAX;
    int bestAxis = -1;
    int bestBin = 0;
    for (int a = 0; a < 3; ++a) {
        if (live[a] && axisCost[a] < bestCost) {
            bestCost = axisCost[a];
            bestAxis = a;
            bestBin = axisBin[a];
        }
    }
    const double area = halfArea(bounds.lo, bounds.hi);
    if (bestAxis < 0 || (count <= leafElements && bestCost + kNodeCost * area >= area * count))
        return leafPacks(tree[static_cast<size_t>(node)]);

    // The elements of bins up to bestBin first, in the order a two-ended exchange gives (chunked
    // nodes keep the elements' order on each side); the halves' boxes are those of their bins,
    // the boxes of their centres gather on the way, each element seen once.
    // A side's centres' box; the loops below keep both sides' in registers, not in memory indexed
    // by the side, where each element's update would wait on the last one's store.
    struct Side {
        Quad cLo;
        Quad cHi;
        void add(Quad c) {
            cLo = minQuad(cLo, c);
            cHi = maxQuad(cHi, c);
        }
        void add(const Side& other) {
            cLo = minQuad(cLo, other.cLo);
            cHi = maxQuad(cHi, other.cHi);
        }
    };
    const Side none{empty, inverted};
    // Whether the item goes to the lower side, with its centre.
    const unsigned upperLane = 1u << bestAxis;
    auto lower = [&](const Item& item, Quad& c) {
        c = centreQuad(loadQuad(item.lo), firstThree(loadQuad(item.hi)));
        return (binsAbove(c, cLo, scale, topBin, bestBin) & upperLane) == 0;
    };
    Side lowerSide = none;
    Side upperSide = none;
    int32_t cut = begin;
    if (chunked && omp_get_num_threads() < 2) {
        // Alone, in one pass: the lower side moved forward in place, the upper set aside at the
        // start of the shared-out list and put back after it, both in the elements' order, as
        // the chunks leave them. (Every node takes the list from its start, so only as much of
        // it is ever written as the largest upper side.)
        Item* out = sharedOut.data();
        Item* back = items.data();
        int32_t lowerTo = begin;
        int32_t upper = 0;
        for (int32_t i = begin; i < end; ++i) {
            Quad c;
            if (lower(all[i], c)) {
                lowerSide.add(c);
                back[lowerTo++] = all[i];
            } else {
                upperSide.add(c);
                out[upper++] = all[i];
            }
        }
        std::copy(out, out + upper, back + lowerTo);
        cut = lowerTo;
    } else if (chunked) {
        // Each chunk counts its lower elements, then writes both sides where the counts before
        // it place them, and the elements come back in that order.
        struct ChunkSides {
            Side sides[2];
            int32_t lower = 0;
            int32_t lowerAt = 0;
            int32_t upperAt = 0;
        };
        std::vector<ChunkSides> parts(static_cast<size_t>(chunks));
#pragma omp taskloop default(shared) grainsize(1)
        for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
            const auto c = static_cast<int32_t>(chunk);
            ChunkSides& part = parts[static_cast<size_t>(c)];
            Side low = none;
            Side high = none;
            int32_t lowCount = 0;
            const int32_t stop = std::min(end, begin + (c + 1) * kChunk);
            for (int32_t i = begin + c * kChunk; i < stop; ++i) {
                Quad centre;
                if (lower(all[i], centre)) {
                    low.add(centre);
                    ++lowCount;
                } else {
                    high.add(centre);
                }
            }
            part.sides[0] = low;
            part.sides[1] = high;
            part.lower = lowCount;
        }
        int32_t lowerTotal = 0;
        for (const ChunkSides& part : parts)
            lowerTotal += part.lower;
        int32_t lowerAt = begin;
        int32_t upperAt = begin + lowerTotal;
        for (int32_t c = 0; c < static_cast<int32_t>(chunks); ++c) {
            ChunkSides& part = parts[static_cast<size_t>(c)];
            part.lowerAt = lowerAt;
            part.upperAt = upperAt;
            lowerAt += part.lower;
            upperAt += std::min(kChunk, end - begin - c * kChunk) - part.lower;
            lowerSide.add(part.sides[0]);
            upperSide.add(part.sides[1]);
        }
        Item* out = sharedOut.data();
#pragma omp taskloop default(shared) grainsize(1)
        for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
            const auto c = static_cast<int32_t>(chunk);
            const ChunkSides& part = parts[static_cast<size_t>(c)];
            int32_t lowerTo = part.lowerAt;
            int32_t upperTo = part.upperAt;
            const int32_t stop = std::min(end, begin + (c + 1) * kChunk);
            for (int32_t i = begin + c * kChunk; i < stop; ++i) {
                Quad centre;
                out[lower(all[i], centre) ? lowerTo++ : upperTo++] = all[i];
            }
        }
        Item* back = items.data();
#pragma omp taskloop default(shared) grainsize(1)
        for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
            const auto c = static_cast<int32_t>(chunk);
            const int32_t from = begin + c * kChunk;
            const int32_t stop = std::min(end, from + kChunk);
            std::copy(out + from, out + stop, back + from);
        }
        cut = begin + lowerTotal;
    } else {
        // Each element is looked at once: the scan from the front stops at an upper one, the
        // scan from the back at a lower one, and the two change places.
        Item* from = items.data() + begin;
        Item* to = items.data() + end;
        for (;;) {
            for (; from != to; ++from) {
                Quad c;
                if (!lower(*from, c)) {
                    upperSide.add(c);
                    break;
                }
                lowerSide.add(c);
            }
            if (from == to) break;
            for (--to; from != to; --to) {
                Quad c;
                if (lower(*to, c)) {
                    lowerSide.add(c);
                    break;
                }
                upperSide.add(c);
            }
            if (from == to) break;
            std::swap(*from, *to);
            ++from;
        }
        cut = static_cast<int32_t>(from - items.data());
    }
    if (cut == begin || cut == end) return leafPacks(tree[static_cast<size_t>(node)]);
    const auto left = static_cast<int32_t>(tree.size());
    tree.push_back({{}, {}, begin, cut});
    tree.push_back({{}, {}, cut, end});
    tree[static_cast<size_t>(node)].left = left;
    Bounds halfBounds[2];
    // A half's box from its bins': the same minima and maxima as of its elements' boxes.
    Quad halfLo[2] = {empty, empty};
    Quad halfNegHi[2] = {empty, empty};
    for (int k = 0; k < binCount; ++k) {
        const int h = k <= bestBin ? 0 : 1;
        halfLo[h] = minQuad(halfLo[h], loadQuad(bins.bin[bestAxis][k].lo));
        halfNegHi[h] = minQuad(halfNegHi[h], loadQuad(bins.bin[bestAxis][k].negHi));
    }
    for (int h = 0; h < 2; ++h) {
        const Side& side = h == 0 ? lowerSide : upperSide;
        storeQuad(halfBounds[h].lo, firstThree(halfLo[h]));
        storeQuad(halfBounds[h].hi, firstThree(negatedQuad(halfNegHi[h])));
        storeQuad(halfBounds[h].cLo, firstThree(side.cLo));
        storeQuad(halfBounds[h].cHi, firstThree(side.cHi));
    }
    if (count < kParallelFrom || depth >= kParallelDepth || omp_get_num_threads() < 2) {
        const size_t low = split(tree, left, depth + 1, halfBounds[0]);
        return low + split(tree, left + 1, depth + 1, halfBounds[1]);
    }
    // Large halves are split as tasks of their own, each into a list of its own that the node's
    // child slot then names; no one waits for them here (a thread waiting on its own two would
    // idle while other subtrees are left), and the lists are put in place once every task is
    // done, each node moved once however deep the tasks go.
    for (int h = 0; h < 2; ++h) {
        BinaryNode root = tree[static_cast<size_t>(left + h)];
        Scratch<BinaryNode>* own = nullptr;
        {
            const std::lock_guard<std::mutex> hold(subtreesLock);
            tree[static_cast<size_t>(left + h)].left =
                kApartSubtree - static_cast<int32_t>(subtrees.size());
            subtrees.push_back(std::make_unique<Scratch<BinaryNode>>());
            own = subtrees.back().get();
        }
        const Bounds half = halfBounds[h];
#pragma omp task default(shared) firstprivate(root, own, half, depth)
        splitApart(root, depth + 1, half, *own);
    }
    return 0;
}

void ElementHierarchy::Builder::weighCollapse() {
    forestCost.resize(binary.size() * kWidth);
    // Children lie after their parents, so a walk from the end meets them first.
    for (size_t i = binary.size(); i-- > 0;) {
        const BinaryNode& b = binary[i];
        float* cost = forestCost.data() + i * kWidth;
        const float area = static_cast<float>(halfArea(b.lo, b.hi));
        if (b.left < 0) {
            // Two packs to an eight-triangle step.
            const float leaf = area * kCollapseTriangleStep * 0.5f * static_cast<float>(b.packs);
            std::fill(cost, cost + kWidth, leaf);
            continue;
        }
        const float* left = forestCost.data() + static_cast<size_t>(b.left) * kWidth;
        const float* right = left + kWidth;
        float split[kWidth + 1];
        for (int w = 2; w <= kWidth; ++w) {
            float best = INFINITY;
            for (int j = 1; j < w; ++j)
                best = std::min(best, left[j - 1] + right[w - j - 1]);
            split[w] = best;
        }
        const float self = area * kCollapseNodeStep + split[kWidth];
        cost[0] = self;
        for (int w = 2; w <= kWidth; ++w)
            cost[w - 1] = std::min(self, split[w]);
    }
}

void ElementHierarchy::Builder::forest(int32_t node, int width, int32_t* kids, int& count) const {
    const auto left = static_cast<size_t>(binary[static_cast<size_t>(node)].left);
    const float* l = forestCost.data() + left * kWidth;
    const float* r = l + kWidth;
    int bestJ = 1;
    float best = INFINITY;
    for (int j = 1; j < width; ++j) {
        const float cost = l[j - 1] + r[width - j - 1];
        if (cost < best) {
            best = cost;
            bestJ = j;
        }
    }
    // A side opened where its own split beats it whole, else taken as one child.
    const int widths[2] = {bestJ, width - bestJ};
    for (int h = 0; h < 2; ++h) {
        const auto side = static_cast<int32_t>(left) + h;
        const float* cost = forestCost.data() + static_cast<size_t>(side) * kWidth;
        if (binary[static_cast<size_t>(side)].left >= 0 && widths[h] > 1 &&
            cost[widths[h] - 1] < cost[0])
            forest(side, widths[h], kids, count);
        else
            kids[count++] = side;
    }
}

size_t ElementHierarchy::Builder::collapsedNodes(int32_t node) const {
    int32_t kids[kWidth];
    int count = 0;
    forest(node, kWidth, kids, count);
    size_t made = 1;
    for (int k = 0; k < count; ++k) {
        if (binary[static_cast<size_t>(kids[k])].left >= 0) made += collapsedNodes(kids[k]);
    }
    return made;
}

void ElementHierarchy::Builder::measure(int32_t node, size_t& nodesMade, size_t& leavesMade,
                                        size_t& packsMade) const {
    int32_t kids[kWidth];
    int count = 0;
    forest(node, kWidth, kids, count);
    ++nodesMade;
    for (int k = 0; k < count; ++k) {
        const BinaryNode& kid = binary[static_cast<size_t>(kids[k])];
        if (kid.left >= 0) {
            measure(kids[k], nodesMade, leavesMade, packsMade);
        } else if (kid.packs > 0) {
            ++leavesMade;
            packsMade += kid.packs;
        }
    }
}

void ElementHierarchy::unusedSlots(Node& node, int from) {
    for (int k = from; k < kWidth; ++k) {
        for (int a = 0; a < 3; ++a) {
            node.box[2 * a][k] = INFINITY;
            node.box[2 * a + 1][k] = -INFINITY;
        }
        node.child[k] = kNoChild;
    }
}

void ElementHierarchy::clear() {
    block_.free();
    nodes_ = nullptr;
    packs_ = nullptr;
    nodeCount_ = 0;
    packCount_ = 0;
    boxes_ = {};
}

size_t ElementHierarchy::blockLead() {
    const auto base = reinterpret_cast<uintptr_t>(block_.lock());
    block_.unlock();
    return (alignof(Node) - base % alignof(Node)) % alignof(Node);
}

uintptr_t ElementHierarchy::resizeBlock(size_t bytes, size_t lead) {
    if (!block_.resizeForOverwrite(bytes + alignof(Node))) throw std::bad_alloc();
    const size_t now = blockLead();
    auto* base = static_cast<unsigned char*>(block_.lock());
    block_.unlock();
    // A block from the heap may have moved to an address of another alignment, its bytes with it.
    if (now != lead) std::memmove(base + now, base + lead, bytes);
    return reinterpret_cast<uintptr_t>(base + now);
}

void ElementHierarchy::place(Builder& builder) {
    // The gathering writes in one walk. The packs are as many as the splitting counted, the
    // nodes as many as the collapse makes (one for a lone leaf), after the packs so that no gap
    // lies between what is written.
    builder.nodesPlanned =
        builder.binary[0].left >= 0 ? builder.collapsedNodes(0) : static_cast<size_t>(1);
    // One block for packs and nodes: a large one lies in huge pages, where the random steps of
    // incoherent rays do not also miss the address translation. It held the items, whose pages
    // the packs and nodes take; the elements' order and first lanes go after them and after the
    // items (not the shared-out list, which is done with: they take pages it wrote where they
    // can). Nothing that grows is cleared: every byte kept is written below.
    const size_t packBytes =
        (builder.packsNeeded * sizeof(Pack) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    const size_t nodeBytes = builder.nodesPlanned * sizeof(Node);
    // The nodes' slots reach their children in kRefStep steps on either side of node 0.
    constexpr auto kReach = static_cast<size_t>(INT32_MAX) * kRefStep;
    if (packBytes >= kReach || nodeBytes >= kReach) throw std::bad_alloc();
    const size_t elements = builder.items.size();
    const size_t orderAt = std::max(packBytes + nodeBytes, elements * sizeof(Builder::Item));
    const size_t lanesAt = orderAt + elements * sizeof(int32_t);
    const uintptr_t start = resizeBlock(lanesAt + elements * sizeof(uint32_t), blockLead());
    const auto* items = reinterpret_cast<const Builder::Item*>(start);
    auto* order = reinterpret_cast<int32_t*>(start + orderAt);
    // On every thread for a large mesh: alone, this pass held up the whole team.
    const auto count = static_cast<int64_t>(elements);
#pragma omp parallel for schedule(static) num_threads(builder.threads) if (count >= kChunkedFrom)
    for (int64_t i = 0; i < count; ++i)
        order[i] = items[i].element;
    builder.order = {order, elements};
    builder.firstLanes = {reinterpret_cast<uint32_t*>(start + lanesAt), elements};
    builder.items = {};
    builder.sharedOut = {};
    block_.lock();
    builder.packs = reinterpret_cast<Pack*>(start);
    builder.nodes = reinterpret_cast<Node*>(start + packBytes);
}

void ElementHierarchy::trimBlock(Builder& builder) {
    // The packs and the nodes written: the elements' order and the nodes never made go back.
    const size_t nodesAt =
        reinterpret_cast<uintptr_t>(builder.nodes) - reinterpret_cast<uintptr_t>(builder.packs);
    block_.unlock();
    const uintptr_t moved = resizeBlock(nodesAt + builder.nodeCount * sizeof(Node), blockLead());
    block_.lock();
    builder.packs = reinterpret_cast<Pack*>(moved);
    builder.nodes = reinterpret_cast<Node*>(moved + nodesAt);
    builder.order = {};
    builder.firstLanes = {};
}

void ElementHierarchy::build(std::span<const Box3> boxes, std::span<const int32_t> first,
                             std::span<const Triangle> triangles) {
    struct Source {
        std::span<const int32_t> first;
        std::span<const Triangle> triangles;
    } source{first, triangles};
    if (first.empty() && triangles.size() < boxes.size()) {
        clear();
        return;
    }
    build(boxes, first, &source, [](const void* context, int32_t e, Triangle* out) {
        const auto& from = *static_cast<const Source*>(context);
        const auto at = static_cast<size_t>(e);
        const auto begin = from.first.empty() ? at : static_cast<size_t>(from.first[at]);
        const auto end = from.first.empty() ? at + 1 : static_cast<size_t>(from.first[at + 1]);
        std::copy(from.triangles.begin() + static_cast<std::ptrdiff_t>(begin),
                  from.triangles.begin() + static_cast<std::ptrdiff_t>(end), out);
    });
}

void ElementHierarchy::build(std::span<const Box3> boxes, std::span<const int32_t> first,
                             const void* context, WriteTriangles write) {
    clear();
    const auto n = static_cast<int32_t>(boxes.size());
    if (n == 0 || (!first.empty() && first.size() < boxes.size() + 1)) return;
    Builder builder{boxes, first, context, write, {}, {}, {}, {}, {}, {}};
    try {
        if (n >= kParallelFrom) builder.threads = threadsForItems(n);
        if (n <= kSmallLeavesUpTo) builder.leafElements = kSmallLeaf;
        const size_t lists = n >= kChunkedFrom ? 2 : 1;
        const size_t itemCount = static_cast<size_t>(n);
        builder.itemBytes = lists * itemCount * sizeof(Builder::Item);
        if (!block_.allocate(builder.itemBytes + alignof(Node))) throw std::bad_alloc();
        const size_t lead = blockLead();
        auto* itemsAt =
            reinterpret_cast<Builder::Item*>(static_cast<unsigned char*>(block_.lock()) + lead);
        block_.unlock();  // (until the packs and nodes are placed)
        builder.items = {itemsAt, itemCount};
        if (lists == 2) builder.sharedOut = {builder.items.data() + itemCount, itemCount};
        // The items and the root's bounds in one pass, in chunks (their bounds merged in
        // order); a box that is not in single precision is widened to the floats around it.
        const auto chunks = static_cast<int64_t>((n + kChunk - 1) / kChunk);
        std::vector<Builder::Bounds> parts(static_cast<size_t>(chunks));
#pragma omp parallel for schedule(dynamic, 1) num_threads(builder.threads) if (n >= kChunkedFrom)
        for (int64_t chunk = 0; chunk < chunks; ++chunk) {
            Builder::Bounds& part = parts[static_cast<size_t>(chunk)];
            Quad lo = loadQuad(part.lo);
            Quad hi = loadQuad(part.hi);
            Quad cLo = loadQuad(part.cLo);
            Quad cHi = loadQuad(part.cHi);
            const auto from = static_cast<int32_t>(chunk * kChunk);
            const int32_t stop = std::min(n, from + kChunk);
            for (int32_t e = from; e < stop; ++e) {
                const Box3& b = boxes[static_cast<size_t>(e)];
                Builder::Item& item = builder.items[static_cast<size_t>(e)];
                item.lo[0] = roundedFloat(b.xMin, true);
                item.lo[1] = roundedFloat(b.yMin, true);
                item.lo[2] = roundedFloat(b.zMin, true);
                item.lo[3] = 0.0f;
                item.hi[0] = roundedFloat(b.xMax, false);
                item.hi[1] = roundedFloat(b.yMax, false);
                item.hi[2] = roundedFloat(b.zMax, false);
                item.element = e;
                const Quad l = loadQuad(item.lo);
                const Quad h = firstThree(loadQuad(item.hi));
                const Quad c = centreQuad(l, h);
                lo = minQuad(lo, l);
                hi = maxQuad(hi, h);
                cLo = minQuad(cLo, c);
                cHi = maxQuad(cHi, c);
            }
            storeQuad(part.lo, lo);
            storeQuad(part.hi, hi);
            storeQuad(part.cLo, cLo);
            storeQuad(part.cHi, cHi);
        }
        Builder::Bounds rootBounds;
        Quad lo = loadQuad(rootBounds.lo);
        Quad hi = loadQuad(rootBounds.hi);
        Quad cLo = loadQuad(rootBounds.cLo);
        Quad cHi = loadQuad(rootBounds.cHi);
        for (const Builder::Bounds& part : parts) {
            lo = minQuad(lo, loadQuad(part.lo));
            hi = maxQuad(hi, loadQuad(part.hi));
            cLo = minQuad(cLo, loadQuad(part.cLo));
            cHi = maxQuad(cHi, loadQuad(part.cHi));
        }
        storeQuad(rootBounds.lo, firstThree(lo));
        storeQuad(rootBounds.hi, firstThree(hi));
        storeQuad(rootBounds.cLo, firstThree(cLo));
        storeQuad(rootBounds.cHi, firstThree(cHi));
        builder.binary.reserve(static_cast<size_t>(n) + 2);
        builder.binary.push_back({{}, {}, 0, n});
        // Large meshes split their upper levels in parallel (a team of one inside a loop that
        // builds objects side by side); the team's end waits for every task, at any depth.
#pragma omp parallel num_threads(builder.threads) if (n >= kParallelFrom)
#pragma omp single
        {
            try {
                builder.packsNeeded = builder.split(builder.binary, 0, 0, rootBounds);
            } catch (const std::bad_alloc&) {
                builder.outOfMemory = true;
            }
        }
        if (builder.outOfMemory) throw std::bad_alloc();
        builder.packsNeeded += builder.apartPacks;
        builder.placeSubtrees();

        const BinaryNode& root = builder.binary[0];
        double scale = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double low = root.lo[a];
            const double high = root.hi[a];
            scale = std::max({scale, std::abs(low), std::abs(high), high - low});
        }
        // Far above the rounding of float boxes and of the float box tests, which only see
        // distances inside the root box (the walk starts where the ray enters it).
        pad_ = scale * 1e-5 + 1e-9;
        marginReach_ = 2.0 * (scale + pad_) + 1000000.0;
        for (int a = 0; a < 3; ++a) {
            rootLo_[a] = root.lo[a] - 2.0 * pad_;
            rootHi_[a] = root.hi[a] + 2.0 * pad_;
        }
        if (root.left >= 0) builder.weighCollapse();
        place(builder);
        builder.leaves.reserve((builder.binary.size() + 1) / 2);
        if (root.left >= 0) {
            gatherAll(builder);
        } else {
            // One leaf: a root with one child (none when the leaf has no triangles).
            Node* node = builder.nodes;
            ++builder.nodeCount;
            unusedSlots(*node, 0);
            BlockSink sink{builder, 0, {}};
            const int32_t leaf = sink.addLeaf(root);
            if (leaf != kNoChild) {
                for (int a = 0; a < 3; ++a) {
                    node->box[2 * a][0] = roundedFloat(root.lo[a] - pad_, true);
                    node->box[2 * a + 1][0] = roundedFloat(root.hi[a] + pad_, false);
                }
                node->child[0] = sink.ref(leaf);
            }
        }
        writeLeaves(builder);
        trimBlock(builder);
        nodes_ = builder.nodes;
        packs_ = builder.packs;
        nodeCount_ = builder.nodeCount;
        packCount_ = builder.packCount;
        boxes_ = boxes;
    } catch (...) {
        clear();
        throw;
    }
}

void ElementHierarchy::writeLeaves(const Builder& builder) {
    // Large meshes write on every thread: each leaf has its own packs, each element its own lanes.
    const auto leafCount = static_cast<int64_t>(builder.leaves.size());
    const bool parallel = leafCount >= kParallelFrom / kSmallLeaf;
    // Each element's first lane, leaf by leaf (four lanes a pack, from the first pack), with a
    // mark on the element of its leaf's last lane, which pads the last pack, and one on the element
    // of that pack's first lane, which says it is the last.
    constexpr uint32_t kEndsLeaf = 1u << 31;
    constexpr uint32_t kOpensLastPack = 1u << 30;
    constexpr uint32_t kLane = kOpensLastPack - 1;
    FF_CHECK_LT(builder.packCount, size_t{kLane} / 4);
#pragma omp parallel for schedule(dynamic, 256) num_threads(builder.threads) if (parallel)
    for (int64_t l = 0; l < leafCount; ++l) {
        const Builder::Leaf& leaf = builder.leaves[static_cast<size_t>(l)];
        auto lane = static_cast<uint32_t>(leaf.firstPack) * 4u;
        size_t last = 0;
        for (int32_t i = leaf.begin; i < leaf.end; ++i) {
            const auto e = static_cast<size_t>(builder.order[static_cast<size_t>(i)]);
            const auto count = static_cast<uint32_t>(builder.triangles(e));
            builder.firstLanes[e] = lane;
            if (count > 0) last = e;
            lane += count;
        }
        builder.firstLanes[last] |= kEndsLeaf;
        const uint32_t lastPackLane = (lane - 1) & ~3u;
        for (int32_t i = leaf.end; i-- > leaf.begin;) {
            const auto e = static_cast<size_t>(builder.order[static_cast<size_t>(i)]);
            if ((builder.firstLanes[e] & kLane) <= lastPackLane && builder.triangles(e) > 0) {
                builder.firstLanes[e] |= kOpensLastPack;
                break;
            }
        }
    }
    // The triangles in the elements' own order, so that the source's lists are read front to
    // back (in the leaves' order each element's record, corners and vertices were a cache miss).
    const auto elements = static_cast<int64_t>(builder.order.size());
#pragma omp parallel for schedule(static) num_threads(builder.threads) if (parallel)
    for (int64_t e = 0; e < elements; ++e) {
        const int32_t count = builder.triangles(static_cast<size_t>(e));
        if (count <= 0) continue;
        // An element's triangles, from the source; one of many in a list of its own.
        constexpr int32_t kFew = 32;
        Triangle few[kFew];
        std::vector<Triangle> many;
        Triangle* tris = few;
        if (count > kFew) {
            many.resize(static_cast<size_t>(count));
            tris = many.data();
        }
        builder.write(builder.context, static_cast<int32_t>(e), tris);
        const uint32_t first = builder.firstLanes[static_cast<size_t>(e)];
        uint32_t lane = first & kLane;
        for (int32_t k = 0; k < count; ++k, ++lane) {
            const Triangle& tri = tris[k];
            Pack& pack = builder.packs[lane / 4];
            const uint32_t j = lane % 4;
            pack.element[j] = static_cast<int32_t>(e);
            for (int c = 0; c < 3; ++c) {
                pack.a[c][j] = tri.a[c];
                pack.e1[c][j] = tri.e1[c];
                pack.e2[c][j] = tri.e2[c];
            }
        }
        Pack& last = builder.packs[(lane - 1) / 4];
        if ((first & kOpensLastPack) != 0) last.element[0] |= kLastPack;
        if ((first & kEndsLeaf) == 0) continue;
        // The rest of the leaf's last pack: no element, and zeros that no ray meets.
        for (uint32_t j = lane % 4; j != 0 && j < 4; ++j) {
            last.element[j] = -1;
            for (int c = 0; c < 3; ++c) {
                last.a[c][j] = 0.0f;
                last.e1[c][j] = 0.0f;
                last.e2[c][j] = 0.0f;
            }
        }
    }
    // Each leaf's packs made into pairs two by two from its first; a lone last one stays.
#pragma omp parallel for schedule(dynamic, 256) num_threads(builder.threads) if (parallel)
    for (int64_t l = 0; l < leafCount; ++l) {
        const Builder::Leaf& leaf = builder.leaves[static_cast<size_t>(l)];
        for (uint32_t p = 0; p + 1 < leaf.packs; p += 2)
            pairUp(builder.packs + static_cast<size_t>(leaf.firstPack) + p);
    }
}

void ElementHierarchy::pairUp(Pack* two) {
    // Row by row (the elements first), each pack's four lanes side by side.
    constexpr int kRows = static_cast<int>(sizeof(Pack) / (4 * sizeof(float)));
    auto* const at = reinterpret_cast<float*>(two);
#if defined(__SSE2__)
    // Every row read before any is written: the pair's rows lie over the packs'.
    __m128 rows[2][kRows];
#pragma GCC unroll 20
    for (int i = 0; i < 2 * kRows; ++i)
        rows[i / kRows][i % kRows] = _mm_load_ps(at + 4 * i);
#pragma GCC unroll 10
    for (int r = 0; r < kRows; ++r) {
        _mm_store_ps(at + 8 * r, rows[0][r]);
        _mm_store_ps(at + 8 * r + 4, rows[1][r]);
    }
#else
    float rows[2][kRows][4];
    std::memcpy(rows, at, sizeof(rows));
    for (int r = 0; r < kRows; ++r) {
        std::memcpy(at + 8 * r, rows[0][r], sizeof(rows[0][r]));
        std::memcpy(at + 8 * r + 4, rows[1][r], sizeof(rows[1][r]));
    }
#endif
    static_assert(sizeof(PackPair) == 2 * sizeof(Pack), "a pair takes the place of two packs");
    static_assert(offsetof(Pack, element) == 0 && offsetof(PackPair, element) == 0 &&
                      offsetof(Pack, a) == 4 * sizeof(float) &&
                      offsetof(PackPair, a) == 8 * sizeof(float),
                  "the walks read a row r of either (1 + r) rows of its lanes in");
}

template <class Sink>
int32_t ElementHierarchy::gather(const Builder& builder, Sink& sink, int32_t binary) const {
    // The children: the cheapest subtrees of the binary node's, up to eight.
    int32_t kids[kWidth];
    int n = 0;
    builder.forest(binary, kWidth, kids, n);
    // The node's place first (nodes lie in depth-first order), written once its children are.
    const int32_t index = sink.addNode();
    int32_t refs[kWidth];
    for (int k = 0; k < n; ++k) {
        const BinaryNode& kid = builder.binary[static_cast<size_t>(kids[k])];
        if (kid.left < 0)
            refs[k] = sink.addLeaf(kid);
        else if (sink.setAside(kid, kids[k], index, k))
            refs[k] = 0;  // filled in when the subtree is placed
        else
            refs[k] = gather(builder, sink, kids[k]);
    }
    // A leaf of elements without triangles (lines) has no packs: its slot stays unused, with the
    // inverted box no ray enters, as the slots past the children.
    Node& node = sink.node(index);
    unusedSlots(node, 0);
    for (int k = 0; k < n; ++k) {
        if (refs[k] == kNoChild) continue;
        const BinaryNode& kid = builder.binary[static_cast<size_t>(kids[k])];
        node.child[k] = sink.ref(refs[k]);
        for (int a = 0; a < 3; ++a) {
            node.box[2 * a][k] = roundedFloat(kid.lo[a] - pad_, true);
            node.box[2 * a + 1][k] = roundedFloat(kid.hi[a] + pad_, false);
        }
    }
    return index;
}

void ElementHierarchy::gatherAll(Builder& builder) {
    const int32_t elements = builder.binary[0].end;
    BlockSink upper{builder, elements >= kGatherApartFrom ? kGatherApartBelow : 0, {}};
    gather(builder, upper, 0);
    if (upper.apart.empty()) return;
    const auto count = static_cast<int64_t>(upper.apart.size());
    if (builder.threads < 2) {
        // Alone, each subtree straight after the ones before it, without counting them first.
        for (const BlockSink::Apart& from : upper.apart) {
            BlockSink direct{builder, 0, {}};
            builder.nodes[from.node].child[from.slot] =
                Builder::nodeRef(gather(builder, direct, from.binary));
        }
        return;
    }
    // Each subtree's nodes, leaves and packs are counted first, so that it is then gathered
    // straight into its place after the upper nodes and the subtrees before it: the same bytes as
    // a list of its own moved there, without the lists in fresh memory or the move.
    struct Place {
        size_t node = 0;
        size_t leaf = 0;
        size_t pack = 0;
    };
    std::vector<Place> places(static_cast<size_t>(count));
#pragma omp parallel for schedule(dynamic, 1) num_threads(builder.threads)
    for (int64_t i = 0; i < count; ++i) {
        Place& made = places[static_cast<size_t>(i)];
        builder.measure(upper.apart[static_cast<size_t>(i)].binary, made.node, made.leaf,
                        made.pack);
    }
    size_t nodeAt = builder.nodeCount;
    size_t leafAt = builder.leaves.size();
    size_t packAt = builder.packCount;
    for (Place& place : places) {
        const Place made = place;
        place = {nodeAt, leafAt, packAt};
        nodeAt += made.node;
        leafAt += made.leaf;
        packAt += made.pack;
    }
    FF_CHECK_LE(nodeAt, builder.nodesPlanned);
    builder.leaves.resize(leafAt);
#pragma omp parallel for schedule(dynamic, 1) num_threads(builder.threads)
    for (int64_t i = 0; i < count; ++i) {
        const Place& place = places[static_cast<size_t>(i)];
        PlacedSink sink{builder, place.node, place.leaf, place.pack};
        const BlockSink::Apart& from = upper.apart[static_cast<size_t>(i)];
        builder.nodes[from.node].child[from.slot] =
            Builder::nodeRef(gather(builder, sink, from.binary));
    }
    builder.nodeCount = nodeAt;
    builder.packCount = packAt;
}

#if defined(FF_HIERARCHY_WIDE_WALK)
__attribute__((target("avx2,fma,popcnt"))) int ElementHierarchy::nearestWide(
    const Vector3& origin, const Vector3& direction, Hit& hit) const {
    return nearestOnWideWalk(origin, direction, hit);
}
#else
// Never chosen where there is no AVX2 walk; the plain entry point.
int ElementHierarchy::nearestWide(const Vector3& origin, const Vector3& direction, Hit& hit) const {
    return nearestAsked(origin, direction, hit);
}
#endif

int ElementHierarchy::nearestAsked(const Vector3& origin, const Vector3& direction,
                                   const float of[3], const float df[3], Hit& hit) const {
    if (nodes_ == nullptr || !finiteRay(of, df)) return -1;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The wide walk's entry point divides on its own lanes.
    if (wideWalkTaken()) return nearestWide(origin, direction, hit);
#endif
    double given[3];
    rayInverse(direction, given);
    return nearest(origin, direction, given, of, df, hit);
}

int ElementHierarchy::nearestAsked(const Vector3& origin, const Vector3& direction,
                                   Hit& hit) const {
    const float of[3] = {static_cast<float>(origin.x), static_cast<float>(origin.y),
                         static_cast<float>(origin.z)};
    const float df[3] = {static_cast<float>(direction.x), static_cast<float>(direction.y),
                         static_cast<float>(direction.z)};
    return nearestAsked(origin, direction, of, df, hit);
}

int ElementHierarchy::nearest(const Vector3& origin, const Vector3& direction,
                              const double given[3], const float of[3], const float df[3],
                              Hit& hit) const {
    if (nodes_ == nullptr) return -1;
    // A ray whose single-precision origin or direction is not finite meets nothing (the element
    // test's arithmetic fails on it), and the walk's box tests need finite values: with a NaN
    // they let the ray into the unused slots of a node.
    if (!finiteRay(of, df)) return -1;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The inverse given is the one the wide entry point makes on its lanes at once.
    if (wideWalkTaken()) return nearestWide(origin, direction, hit);
#endif
    // Where the ray enters the root box, in double precision. A zero or tiny component gets a
    // huge but finite inverse: the ray then runs along the slab (the pad keeps this safe). The
    // axes are written out rather than looped over: held in registers, without arrays on the
    // stack, they reach the walk sooner; the minima and maxima are the vector unit's, without
    // the branches on the ray's place and direction that the plain ones compile to.
    auto clamped = [](double component, double inverse) {
        double i = component != 0.0 ? inverse : 1e20;
        if (std::abs(i) > 1e20) i = std::copysign(1e20, i);
        return i;
    };
    const double ix = clamped(direction.x, given[0]);
    const double iy = clamped(direction.y, given[1]);
    const double iz = clamped(direction.z, given[2]);
    const double x0 = (rootLo_[0] - origin.x) * ix;
    const double x1 = (rootHi_[0] - origin.x) * ix;
    const double y0 = (rootLo_[1] - origin.y) * iy;
    const double y1 = (rootHi_[1] - origin.y) * iy;
    const double z0 = (rootLo_[2] - origin.z) * iz;
    const double z1 = (rootHi_[2] - origin.z) * iz;
    double start = notBelowZero(lesserDouble(x0, x1));
    double stop = greaterDouble(x0, x1);
    start = greaterDouble(start, lesserDouble(y0, y1));
    stop = lesserDouble(stop, greaterDouble(y0, y1));
    start = greaterDouble(start, lesserDouble(z0, z1));
    stop = lesserDouble(stop, greaterDouble(z0, z1));
    if (!(start <= stop)) return -1;

    // The box tests run in single precision from that entry point: they then only see
    // distances and coordinates of the size of the object, whose rounding stays far below the
    // pad around every box.
    WalkStart from;
    from.so[0] = static_cast<float>(origin.x + start * direction.x);
    from.so[1] = static_cast<float>(origin.y + start * direction.y);
    from.so[2] = static_cast<float>(origin.z + start * direction.z);
    from.so[3] = 0.0f;
    from.inv[0] = static_cast<float>(ix);
    from.inv[1] = static_cast<float>(iy);
    from.inv[2] = static_cast<float>(iz);
    from.inv[3] = 0.0f;
    from.start = start;
    // Boxes that end before the ray's origin are passed by (a few more that end just before it
    // are entered, whose elements the element test turns away).
    from.behind = hierarchy_walk::floatBelow(-start);
    const double originScale = maxAbs(origin);
    from.margin = walkMargin(originScale);
    from.originScale = originScale;
    return walk(from, origin, direction, of, df, hit);
}
