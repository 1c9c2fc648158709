#include "render/raytrace/ray_caster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/box3.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_settings.h"
#include "materials/material_shading.h"
#include "objects/object_ports.h"
#include "objects/ray_record.h"
#include "render/raytrace/kd_tree.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "scene/dag_node.h"
#include "scene/light_services.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene/scene_x.h"

namespace {

// The element tree of one object, with the element test's triangles laid out for the cast: per
// triangle its first corner and two edges in single precision, exactly as the object's element
// test computes them from the world copy, so both find the same hits at the same distances.
class ObjectKdTree : public KdTree {
  public:
    struct Triangle {
        float a[3];
        float e1[3];
        float e2[3];
    };

    explicit ObjectKdTree(Object* object) : object_(object) {}
    ObjectKdTree(const ObjectKdTree&) = delete;
    ObjectKdTree& operator=(const ObjectKdTree&) = delete;

    // The triangles of every element from the world copy of the mesh; false when there is none.
    bool prepare() {
        const PackedObjDB* mesh = object_->geometryAt(kQualityRender, nullptr);
        if (mesh == nullptr) return false;
        const int elements = mesh->elementCount();
        const DynArray<Box3>& boxes = object_->elementBoxes();
        if (elements <= 0 || boxes.count() < elements) return false;
        const DynArray<int32_t>& indexList = mesh->indexList();
        const DynArray<PackedVertex>& world = mesh->worldVertices();
        boxes_.assign(boxes.data(), boxes.data() + elements);
        first_.assign(static_cast<size_t>(elements) + 1, 0);
        triangles_.clear();
        for (int e = 0; e < elements; ++e) {
            first_[static_cast<size_t>(e)] = static_cast<int32_t>(triangles_.size());
            const PackedElement* record = mesh->elementRecord(e);
            if (record == nullptr || record->first < 0 || record->count == 0xFFFF ||
                int64_t{record->first} + record->count > indexList.count()) {
                continue;
            }
            const int32_t* run = indexList.data() + record->first;
            for (int k = 0; k + 2 < record->count; ++k) {
                const int corners[3] = {run[0], run[k + 1], run[k + 2]};
                bool inside = true;
                for (int c : corners) {
                    if (c < 0 || c >= world.count()) inside = false;
                }
                if (!inside) continue;
                const PackedVertex& a = world[corners[0]];
                const PackedVertex& b = world[corners[1]];
                const PackedVertex& c = world[corners[2]];
                triangles_.push_back({{a.x, a.y, a.z},
                                      {b.x - a.x, b.y - a.y, b.z - a.z},
                                      {c.x - a.x, c.y - a.y, c.z - a.z}});
            }
        }
        first_[static_cast<size_t>(elements)] = static_cast<int32_t>(triangles_.size());
        // Meshes of triangles find an element's triangle at its own index.
        single_ = triangles_.size() == static_cast<size_t>(elements);
        for (int e = 0; single_ && e < elements; ++e)
            single_ = first_[static_cast<size_t>(e)] == e;
        return true;
    }

    // The walk of the cast: a box hierarchy over the element boxes, built after the kd-tree. It
    // reaches the nearest element in fewer and smaller steps than the kd-tree's cells; the
    // element test and the way hits are kept are the same, so the nearest element found is too.
    void buildHierarchy();

    // The nearest element the element test accepts, walking the leaf boxes the ray enters
    // before the nearest hit so far, nearer boxes first, and testing each leaf's elements in
    // order as the kd-tree's leaves are: an element is kept when its distance is not beyond
    // the nearest so far. -1 when none.
    int walkHierarchy(const Vector3& origin, const Vector3& direction, const Vector3& segmentEnd,
                      const float o[3], const float d[3], double& t) const;

    bool hasHierarchy() const { return !hierarchy_.empty(); }
    // Leaves the casts to the kd-tree (after a failed buildHierarchy).
    void dropHierarchy() {
        hierarchy_ = {};
        hierarchyItems_ = {};
        leafBoxes_ = {};
        packs_ = {};
    }

    Object* object() const { return object_; }
    int elementCount() const { return static_cast<int>(boxes_.size()); }
    const Box3& elementBox(int e) const { return boxes_[static_cast<size_t>(e)]; }
    Box3 worldBox() const {
        const KdBox& b = rootBox();
        return {b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]};
    }

    // The element test: the first fan triangle the ray meets decides for the element; accepted
    // from 0.001 on, within distance unless that is 1e6 or more. On acceptance distance becomes
    // the hit's.
    bool hitElement(int e, const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                    const float d[3], double& distance) const {
        int32_t i = e;
        int32_t end = e + 1;
        if (!single_) {
            i = first_[static_cast<size_t>(e)];
            end = first_[static_cast<size_t>(e) + 1];
        }
        return hitTriangles(boxes_[static_cast<size_t>(e)], triangles_.data() + i,
                            triangles_.data() + end, origin, segmentEnd, o, d, distance);
    }

    // The element test over the element's box and fan triangles [i, end).
    bool hitTriangles(const Box3& box, const Triangle* i, const Triangle* end,
                      const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                      const float d[3], double& distance) const {
        for (; i < end; ++i) {
            const Triangle& tri = *i;
            const float* e1 = tri.e1;
            const float* e2 = tri.e2;
            const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                d[0] * e2[1] - d[1] * e2[0]};
            const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            if (std::abs(det) < 0.0001f) continue;
            const float inv = 1.0f / det;
            const float s[3] = {o[0] - tri.a[0], o[1] - tri.a[1], o[2] - tri.a[2]};
            const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
            if (u < 0.0f || u > 1.0f) continue;
            const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                                s[0] * e1[1] - s[1] * e1[0]};
            const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
            if (v < 0.0f || u + v > 1.0f) continue;
            const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
            if (t < 0.001f) continue;
            if (distance < 1000000.0 && static_cast<double>(t) > distance) return false;
            // The element box test comes first in the object's own test; both are plain
            // predicates, so asking it only of accepted hits gives the same answers.
            if (!segmentHitsBox(box, origin, segmentEnd)) return false;
            distance = t;
            return true;
        }
        return false;
    }

  private:
    // 32 bytes; the two children of an inner node lie side by side in one 64-byte line.
    struct alignas(32) BoxNode {
        float lo[3];
        float hi[3];
        int32_t first;  // inner: the first child; leaf: the first element in hierarchyItems_
        int32_t count;  // inner: 0; leaf: the number of elements
    };
    // Nodes of up to kSmallLeaf elements are leaves; up to kLeafElements when splitting does
    // not pay by the surface-area estimate.
    static constexpr int kSmallLeaf = 12;
    static constexpr int kLeafElements = 16;
    static constexpr int kBins = 16;
    static constexpr int kMaxDepth = 64;

    // Starts loading the children of an inner node, or the triangles of a leaf.
    void prefetchBelow(const BoxNode& b) const {
        if (b.count == 0) {
            __builtin_prefetch(hierarchy_.data() + b.first / 2);
        } else if (!packs_.empty()) {
            const Pack* pack = packs_.data() + b.first / 4;
            __builtin_prefetch(pack);
            __builtin_prefetch(reinterpret_cast<const char*>(pack) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(pack) + 128);
        }
    }
    int32_t buildBoxes(int32_t node, int32_t begin, int32_t end, int depth,
                       std::vector<float>& centres);

    // Node i is node[i % 2] of pair i / 2: the root and a spare slot, then the children of each
    // inner node, one pair to a cache line.
    struct alignas(64) NodePair {
        BoxNode node[2];
    };
    std::vector<NodePair> hierarchy_;
    BoxNode& boxNode(int32_t i) { return hierarchy_[static_cast<size_t>(i / 2)].node[i % 2]; }
    const BoxNode& boxNode(int32_t i) const {
        return hierarchy_[static_cast<size_t>(i / 2)].node[i % 2];
    }
    std::vector<int32_t> hierarchyItems_;
    std::vector<Box3> leafBoxes_;  // the element boxes in the order of hierarchyItems_
    // With one triangle per element: each leaf's triangles four at a time, coordinate by
    // coordinate, for the four-wide element test (leaves start at multiples of four in
    // hierarchyItems_, padded with -1 and empty triangles).
    struct alignas(32) Pack {
        float a[3][4];
        float e1[3][4];
        float e2[3][4];
        int32_t element[4];
    };
    std::vector<Pack> packs_;
    // The triangle part of the element test on the four triangles of a pack, with the same
    // float operations in the same order: bit k of the result is set when triangle k is met
    // (at t[k]).
    static unsigned testPack(const Pack& pack, const float o[3], const float d[3], float t[4]);
    double pad_ = 0.0;  // added around every box, so that rounding never loses a hit
    Object* object_;
    std::vector<Box3> boxes_;
    std::vector<int32_t> first_;  // per element its first triangle, then the end
    std::vector<Triangle> triangles_;
    bool single_ = false;  // one triangle per element, at the element's index
};

void ObjectKdTree::buildHierarchy() {
    hierarchy_.clear();
    hierarchyItems_.clear();
    const auto n = static_cast<int32_t>(boxes_.size());
    if (n == 0) return;
    const KdBox& root = rootBox();
    double scale = 0.0;
    for (int a = 0; a < 3; ++a) {
        scale = std::max(
            {scale, std::abs(root.min[a]), std::abs(root.max[a]), root.max[a] - root.min[a]});
    }
    // Far above the rounding of float boxes and of the element test's float distances.
    pad_ = scale * 1e-5 + 1e-9;
    hierarchyItems_.resize(static_cast<size_t>(n));
    std::vector<float> centres(3 * static_cast<size_t>(n));
    for (int32_t e = 0; e < n; ++e) {
        hierarchyItems_[static_cast<size_t>(e)] = e;
        const Box3& b = boxes_[static_cast<size_t>(e)];
        centres[3 * static_cast<size_t>(e)] = static_cast<float>((b.xMin + b.xMax) * 0.5);
        centres[3 * static_cast<size_t>(e) + 1] = static_cast<float>((b.yMin + b.yMax) * 0.5);
        centres[3 * static_cast<size_t>(e) + 2] = static_cast<float>((b.zMin + b.zMax) * 0.5);
    }
    hierarchy_.reserve(static_cast<size_t>(n / 4 + 4));
    // The root alone, then a spare slot, so that every pair of children starts a line.
    hierarchy_.resize(1);
    buildBoxes(0, 0, n, 0, centres);
    leafBoxes_.clear();
    packs_.clear();
    if (single_) {
        // Every leaf starts a pack of four; the rest of its last pack stays empty.
        std::vector<int32_t> padded;
        padded.reserve(hierarchyItems_.size() * 2);
        for (size_t i = 0; i < 2 * hierarchy_.size(); ++i) {
            BoxNode& node = boxNode(static_cast<int32_t>(i));
            if (node.count <= 0) continue;
            const auto start = static_cast<int32_t>(padded.size());
            padded.insert(padded.end(), hierarchyItems_.begin() + node.first,
                          hierarchyItems_.begin() + node.first + node.count);
            padded.resize((padded.size() + 3) / 4 * 4, -1);
            node.first = start;
        }
        hierarchyItems_.swap(padded);
        packs_.assign(hierarchyItems_.size() / 4, Pack{});
        leafBoxes_.assign(hierarchyItems_.size(), Box3{});
        for (size_t i = 0; i < hierarchyItems_.size(); ++i) {
            const int32_t e = hierarchyItems_[i];
            if (e < 0) continue;
            leafBoxes_[i] = boxes_[static_cast<size_t>(e)];
            const Triangle& tri = triangles_[static_cast<size_t>(e)];
            Pack& pack = packs_[i / 4];
            pack.element[i % 4] = e;
            for (int c = 0; c < 3; ++c) {
                pack.a[c][i % 4] = tri.a[c];
                pack.e1[c][i % 4] = tri.e1[c];
                pack.e2[c][i % 4] = tri.e2[c];
            }
        }
    } else {
        leafBoxes_.reserve(static_cast<size_t>(n));
        for (const int32_t e : hierarchyItems_)
            leafBoxes_.push_back(boxes_[static_cast<size_t>(e)]);
    }
}

int32_t ObjectKdTree::buildBoxes(int32_t node, int32_t begin, int32_t end, int depth,
                                 std::vector<float>& centres) {
    // The node's box: the union of its element boxes, grown by the pad and rounded outwards.
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    float cLo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float cHi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int32_t i = begin; i < end; ++i) {
        const int32_t e = hierarchyItems_[static_cast<size_t>(i)];
        const Box3& b = boxes_[static_cast<size_t>(e)];
        const double bl[3] = {b.xMin, b.yMin, b.zMin};
        const double bh[3] = {b.xMax, b.yMax, b.zMax};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], bl[a]);
            hi[a] = std::max(hi[a], bh[a]);
            const float c = centres[3 * static_cast<size_t>(e) + static_cast<size_t>(a)];
            cLo[a] = std::min(cLo[a], c);
            cHi[a] = std::max(cHi[a], c);
        }
    }
    {
        BoxNode& out = boxNode(node);
        for (int a = 0; a < 3; ++a) {
            out.lo[a] = std::nextafter(static_cast<float>(lo[a] - pad_), -FLT_MAX);
            out.hi[a] = std::nextafter(static_cast<float>(hi[a] + pad_), FLT_MAX);
        }
        out.first = begin;
        out.count = end - begin;
    }
    const int32_t count = end - begin;
    if (count <= kSmallLeaf || depth >= kMaxDepth) return node;

    // Binned surface-area split over the element centres.
    auto area = [](const double l[3], const double h[3]) {
        const double dx = h[0] - l[0];
        const double dy = h[1] - l[1];
        const double dz = h[2] - l[2];
        return dx * dy + dy * dz + dz * dx;
    };
    double bestCost = DBL_MAX;
    int bestAxis = -1;
    int bestBin = 0;
    for (int a = 0; a < 3; ++a) {
        const double extent = static_cast<double>(cHi[a]) - cLo[a];
        if (!(extent > 0.0)) continue;
        const double scaleBins = kBins / extent;
        double bl[kBins][3];
        double bh[kBins][3];
        int bc[kBins] = {};
        for (int k = 0; k < kBins; ++k) {
            for (int c = 0; c < 3; ++c) {
                bl[k][c] = DBL_MAX;
                bh[k][c] = -DBL_MAX;
            }
        }
        for (int32_t i = begin; i < end; ++i) {
            const int32_t e = hierarchyItems_[static_cast<size_t>(i)];
            const float c = centres[3 * static_cast<size_t>(e) + static_cast<size_t>(a)];
            int k = static_cast<int>((c - cLo[a]) * scaleBins);
            k = std::clamp(k, 0, kBins - 1);
            const Box3& b = boxes_[static_cast<size_t>(e)];
            const double l[3] = {b.xMin, b.yMin, b.zMin};
            const double h[3] = {b.xMax, b.yMax, b.zMax};
            for (int d = 0; d < 3; ++d) {
                bl[k][d] = std::min(bl[k][d], l[d]);
                bh[k][d] = std::max(bh[k][d], h[d]);
            }
            ++bc[k];
        }
        // Costs of the right parts, from the top bin down.
        double rightArea[kBins];
        int rightCount[kBins];
        double rl[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double rh[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        int rc = 0;
        for (int k = kBins - 1; k > 0; --k) {
            for (int d = 0; d < 3; ++d) {
                rl[d] = std::min(rl[d], bl[k][d]);
                rh[d] = std::max(rh[d], bh[k][d]);
            }
            rc += bc[k];
            rightArea[k] = rc > 0 ? area(rl, rh) : 0.0;
            rightCount[k] = rc;
        }
        double ll[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double lh[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        int lc = 0;
        for (int k = 0; k + 1 < kBins; ++k) {
            for (int d = 0; d < 3; ++d) {
                ll[d] = std::min(ll[d], bl[k][d]);
                lh[d] = std::max(lh[d], bh[k][d]);
            }
            lc += bc[k];
            if (lc == 0 || rightCount[k + 1] == 0) continue;
            const double cost = area(ll, lh) * lc + rightArea[k + 1] * rightCount[k + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = a;
                bestBin = k;
            }
        }
    }
    const double leafCost = area(lo, hi) * count;
    if (bestAxis < 0 || (count <= kLeafElements && bestCost + area(lo, hi) >= leafCost)) {
        return node;
    }
    const double scaleBins = kBins / (static_cast<double>(cHi[bestAxis]) - cLo[bestAxis]);
    int32_t* items = hierarchyItems_.data();
    int32_t* middle = std::partition(items + begin, items + end, [&](int32_t e) {
        const float c = centres[3 * static_cast<size_t>(e) + static_cast<size_t>(bestAxis)];
        int k = static_cast<int>((c - cLo[bestAxis]) * scaleBins);
        return std::clamp(k, 0, kBins - 1) <= bestBin;
    });
    const auto split = static_cast<int32_t>(middle - items);
    if (split == begin || split == end) return node;
    const auto left = static_cast<int32_t>(2 * hierarchy_.size());
    hierarchy_.emplace_back();
    boxNode(node).first = left;
    boxNode(node).count = 0;
    buildBoxes(left, begin, split, depth + 1, centres);
    buildBoxes(left + 1, split, end, depth + 1, centres);
    return node;
}

unsigned ObjectKdTree::testPack(const Pack& pack, const float o[3], const float d[3], float t[4]) {
#if defined(__SSE2__)
    const __m128 d0 = _mm_set1_ps(d[0]);
    const __m128 d1 = _mm_set1_ps(d[1]);
    const __m128 d2 = _mm_set1_ps(d[2]);
    const __m128 e10 = _mm_loadu_ps(pack.e1[0]);
    const __m128 e11 = _mm_loadu_ps(pack.e1[1]);
    const __m128 e12 = _mm_loadu_ps(pack.e1[2]);
    const __m128 e20 = _mm_loadu_ps(pack.e2[0]);
    const __m128 e21 = _mm_loadu_ps(pack.e2[1]);
    const __m128 e22 = _mm_loadu_ps(pack.e2[2]);
    const __m128 p0 = _mm_sub_ps(_mm_mul_ps(d1, e22), _mm_mul_ps(d2, e21));
    const __m128 p1 = _mm_sub_ps(_mm_mul_ps(d2, e20), _mm_mul_ps(d0, e22));
    const __m128 p2 = _mm_sub_ps(_mm_mul_ps(d0, e21), _mm_mul_ps(d1, e20));
    const __m128 det =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(e10, p0), _mm_mul_ps(e11, p1)), _mm_mul_ps(e12, p2));
    const __m128 absDet = _mm_andnot_ps(_mm_set1_ps(-0.0f), det);
    __m128 fail = _mm_cmplt_ps(absDet, _mm_set1_ps(0.0001f));
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), det);
    const __m128 s0 = _mm_sub_ps(_mm_set1_ps(o[0]), _mm_loadu_ps(pack.a[0]));
    const __m128 s1 = _mm_sub_ps(_mm_set1_ps(o[1]), _mm_loadu_ps(pack.a[1]));
    const __m128 s2 = _mm_sub_ps(_mm_set1_ps(o[2]), _mm_loadu_ps(pack.a[2]));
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
        const float e1[3] = {pack.e1[0][k], pack.e1[1][k], pack.e1[2][k]};
        const float e2[3] = {pack.e2[0][k], pack.e2[1][k], pack.e2[2][k]};
        const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                            d[0] * e2[1] - d[1] * e2[0]};
        const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (std::abs(det) < 0.0001f) continue;
        const float inv = 1.0f / det;
        const float s[3] = {o[0] - pack.a[0][k], o[1] - pack.a[1][k], o[2] - pack.a[2][k]};
        const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                            s[0] * e1[1] - s[1] * e1[0]};
        const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        t[k] = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        if (t[k] < 0.001f) continue;
        passed |= 1u << k;
    }
    return passed;
#endif
}

int ObjectKdTree::walkHierarchy(const Vector3& origin, const Vector3& direction,
                                const Vector3& segmentEnd, const float of[3], const float df[3],
                                double& tHit) const {
    int element = -1;
    // The element test's acceptance of a triangle hit at t (as in hitTriangles).
    auto accept = [&](int32_t e, const Box3& box, float t, double& distance) {
        if (distance < 1000000.0 && static_cast<double>(t) > distance) return false;
        if (!segmentHitsBox(box, origin, segmentEnd)) return false;
        distance = t;
        element = e;
        tHit = distance;
        return true;
    };
    const double o[3] = {origin.x, origin.y, origin.z};
    // A zero component gets a huge inverse: the slab then either holds the origin for every
    // distance or for none that matters.
    double inv[3];
    const double d[3] = {direction.x, direction.y, direction.z};
    for (int a = 0; a < 3; ++a)
        inv[a] = d[a] != 0.0 ? 1.0 / d[a] : 1e300;
    double nearest = DBL_MAX;
    // Entry distance of the box; infinity (above any limit) when the ray misses it before limit.
    auto enter = [&](const BoxNode& b, double limit) {
        double tNear = 0.0;
        double tFar = limit;
        for (int a = 0; a < 3; ++a) {
            const double t0 = (static_cast<double>(b.lo[a]) - o[a]) * inv[a];
            const double t1 = (static_cast<double>(b.hi[a]) - o[a]) * inv[a];
            tNear = std::max(tNear, std::min(t0, t1));
            tFar = std::min(tFar, std::max(t0, t1));
        }
        return tNear <= tFar ? tNear : HUGE_VAL;
    };
    if (!(enter(boxNode(0), nearest) <= nearest)) return -1;
    struct Entry {
        int32_t node;
        double entry;
    };
    Entry stack[kMaxDepth + 2];
    int top = 0;
    int32_t node = 0;
    for (;;) {
        const BoxNode& n = boxNode(node);
        if (n.count == 0) {
            const NodePair& pair = hierarchy_[static_cast<size_t>(n.first / 2)];
            const BoxNode& c0 = pair.node[0];
            const BoxNode& c1 = pair.node[1];
            const double t0 = enter(c0, nearest);
            const double t1 = enter(c1, nearest);
            const bool in0 = t0 <= nearest;
            const bool in1 = t1 <= nearest;
            // The walk is bound by memory latency: start loading what the children entered
            // lead to.
            if (in0) prefetchBelow(c0);
            if (in1) prefetchBelow(c1);
            if (in0 && in1) {
                const bool firstNearer = t0 <= t1;
                stack[top++] = {firstNearer ? n.first + 1 : n.first, firstNearer ? t1 : t0};
                node = firstNearer ? n.first : n.first + 1;
                continue;
            }
            if (in0 || in1) {
                node = in0 ? n.first : n.first + 1;
                continue;
            }
        } else {
            const int32_t* items = hierarchyItems_.data() + n.first;
            if (!packs_.empty()) {
                const Pack* pack = packs_.data() + n.first / 4;
                for (int32_t g = 0; g < n.count; g += 4, ++pack) {
                    float t[4];
                    unsigned passed = testPack(*pack, of, df, t);
                    while (passed != 0) {
                        const int k = __builtin_ctz(passed);
                        passed &= passed - 1;
                        const int32_t i = n.first + g + k;
                        double distance = nearest;
                        if (accept(pack->element[k], leafBoxes_[static_cast<size_t>(i)], t[k],
                                   distance)) {
                            nearest = distance;
                        }
                    }
                }
            } else {
                for (int32_t i = 0; i < n.count; ++i) {
                    const int32_t e = items[i];
                    double distance = nearest;
                    if (hitTriangles(leafBoxes_[static_cast<size_t>(n.first + i)],
                                     triangles_.data() + first_[static_cast<size_t>(e)],
                                     triangles_.data() + first_[static_cast<size_t>(e) + 1], origin,
                                     segmentEnd, of, df, distance)) {
                        element = e;
                        tHit = distance;
                        nearest = distance;
                    }
                }
            }
        }
        node = -1;
        while (top > 0) {
            const Entry& e = stack[--top];
            if (e.entry > nearest) continue;
            node = e.node;
            break;
        }
        if (node < 0) return element;
    }
}

KdBox toKdBox(const Box3& b) {
    KdBox k;
    k.min[0] = b.xMin;
    k.min[1] = b.yMin;
    k.min[2] = b.zMin;
    k.max[0] = b.xMax;
    k.max[1] = b.yMax;
    k.max[2] = b.zMax;
    return k;
}

bool clipBoxes(const KdBox& own, const KdBox& child, KdBox& out) {
    for (int a = 0; a < 3; ++a) {
        out.min[a] = own.min[a] > child.min[a] ? own.min[a] : child.min[a];
        out.max[a] = own.max[a] < child.max[a] ? own.max[a] : child.max[a];
        if (out.min[a] > out.max[a]) return false;
    }
    return true;
}

void elementExtent(void* context, int item, KdBox& out) {
    out = toKdBox(static_cast<ObjectKdTree*>(context)->elementBox(item));
}

bool elementClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipBoxes(toKdBox(static_cast<ObjectKdTree*>(context)->elementBox(item)), child, out);
}

// The scene tree's context: the world box of each listed object, by tree item.
struct SceneTreeItems {
    std::vector<KdBox> boxes;
};

class SceneKdTree : public KdTree {
  public:
    SceneTreeItems items;
};

void objectExtent(void* context, int item, KdBox& out) {
    out = static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)];
}

bool objectClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipBoxes(static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)], child,
                     out);
}

void deleteTree(KdTree* tree) {
    delete tree;
}

KdTree* buildObjectTreeHook(Object* object, const Settings* /*settings*/) {
    return buildObjectKdTree(object);
}

KdTree* buildSceneTreeHook(Scene* scene, const void* items, void* /*statistics*/) {
    if (items == nullptr) return nullptr;
    return buildSceneKdTree(scene, *static_cast<const DynArray<int>*>(items));
}

// Whether the exclusion list keeps the ray off the object: only objects that are not fully
// opaque, listed themselves or, for fragments, through their parent.
bool excluded(const Ray& ray, Object* object) {
    if (ray.exclusion.count() == 0 || !(object->opacity() < 1.0)) return false;
    const DAGNode* parent = nullptr;
    bool parentKnown = false;
    for (Object* entry : ray.exclusion) {
        if (entry == object) return true;
        if (object->hasFlag(ObjectFlags::isFragment)) {
            if (!parentKnown) {
                parent = object->parent();
                parentKnown = true;
            }
            if (parent != nullptr && entry == parent) return true;
        }
    }
    return false;
}

// The per-cast values the element test reads.
struct CastInput {
    Vector3 origin;
    Vector3 direction;
    Vector3 segmentEnd;  // origin + 1e5 direction: the element boxes' segment
    float o[3];
    float d[3];
};

// The nearest element of the object along the ray: the object's box first, then its tree.
bool castRayAtObject(Scene* scene, Ray& ray, const CastInput& in, int index, double& nearest) {
    Object* object = scene->object(index);
    if (object == nullptr) return false;
    const auto* tree = static_cast<const ObjectKdTree*>(object->rayTree());
    if (tree == nullptr || tree->empty()) return false;
    if (excluded(ray, object)) return false;
    if (!segmentHitsBox(tree->worldBox(), in.origin, in.origin + in.direction * 1e6)) {
        return false;
    }
    int element = -1;
    double t = 0.0;
    if (tree->hasHierarchy()) {
        element = tree->walkHierarchy(in.origin, in.direction, in.segmentEnd, in.o, in.d, t);
    } else {
        tree->traverse(in.origin, in.direction, 0.0, false, [&](int32_t e, double& distance) {
            if (!tree->hitElement(e, in.origin, in.segmentEnd, in.o, in.d, distance)) return false;
            element = e;
            t = distance;
            return true;
        });
    }
    if (element < 0 || t > nearest) return false;

    RayRecord record;
    record.origin = in.origin;
    record.direction = in.direction;
    record.occlusionOnly = ray.surfaceless;
    if (ray.surfaceless == 0) {
        // The object's own element test fills the surface of the one element kept.
        if (!rayHitsElement(object, element, record, nullptr)) return false;
        ray.point = record.hitPoint;
        ray.normal = record.normal;
        ray.texCoord = record.texCoord;
        ray.surfaceU = record.uGradient;
        ray.surfaceV = record.vGradient;
        ray.vertexAmbient = record.vertexValue;
        ray.frontFacing = record.frontFacing ? 1 : 0;
        t = record.t;
    }
    ray.t = t;
    ray.hitElement = element;
    ray.hitObject = object;
    ray.hitObjectIndex = index;
    nearest = t;
    return true;
}

// The light's shadow feelers through the same cast.
bool castShadowRay(ShadowRay& shadow, Scene* scene, double maxDistance) {
    Ray ray;
    ray.depth = shadow.depth;
    ray.active = shadow.options[0];
    ray.surfaceless = shadow.options[1];
    ray.extra = shadow.options[2];
    ray.origin = shadow.origin;
    ray.direction = shadow.direction;
    if (!castSceneRay(ray, scene, maxDistance) || ray.hitObject == nullptr) return false;
    shadow.hitDistance = ray.t;
    shadow.hitObject = ray.hitObject;
    shadow.hitElement = ray.hitElement;
    shadow.hitPoint = ray.point;
    shadow.hitNormal = ray.normal;
    shadow.hitTexCoord = ray.texCoord;
    return true;
}

// The colour of a shadow feeler's hit: the hit element cast again with its surface.
void shadeShadowHit(const ShadowRay& shadow, float rgba[4]) {
    if (shadow.hitObject == nullptr) return;
    Ray ray;
    ray.depth = shadow.depth;
    ray.active = shadow.options[0];
    ray.surfaceless = 0;
    ray.extra = shadow.options[2];
    ray.origin = shadow.origin;
    ray.direction = shadow.direction;
    RayRecord record;
    record.origin = shadow.origin;
    record.direction = shadow.direction;
    if (!rayHitsElement(shadow.hitObject, shadow.hitElement, record, nullptr)) return;
    ray.t = record.t;
    ray.hitObject = shadow.hitObject;
    ray.hitElement = shadow.hitElement;
    ray.point = record.hitPoint;
    ray.normal = record.normal;
    ray.texCoord = record.texCoord;
    ray.surfaceU = record.uGradient;
    ray.surfaceV = record.vGradient;
    ray.vertexAmbient = record.vertexValue;
    ray.frontFacing = record.frontFacing ? 1 : 0;
    shadeSurfacePoint(ray, rgba);
}

}  // namespace

void installRayTracer() {
    sceneServices().buildSceneKdTree = buildSceneTreeHook;
    sceneServices().deleteKdTree = deleteTree;
    objectPortServices().buildObjectKdTree = buildObjectTreeHook;
    MaterialRayServices rays = materialRayServices();
    rays.castRay = castSceneRay;
    setMaterialRayServices(rays);
    LightServices lights;
    lights.castRay = castShadowRay;
    lights.shadeSurfacePoint = shadeShadowHit;
    setLightServices(lights);
}

KdTree* buildObjectKdTree(Object* object) {
    if (object == nullptr) return nullptr;
    auto tree = std::make_unique<ObjectKdTree>(object);
    if (!tree->prepare() || tree->elementCount() == 0) return nullptr;
    tree->setObjects(tree.get(), nullptr, 0);
    if (!tree->build(tree->elementCount(), elementExtent, elementClip)) return nullptr;
    try {
        tree->buildHierarchy();
    } catch (const std::bad_alloc&) {
        tree->dropHierarchy();
    }
    return tree.release();
}

KdTree* buildSceneKdTree(Scene* scene, const DynArray<int>& objectIndices) {
    if (scene == nullptr) return nullptr;
    auto tree = std::make_unique<SceneKdTree>();
    std::vector<int32_t> kept;
    const int count = scene->objectCount();
    for (int index : objectIndices) {
        if (index < 0 || index >= count) continue;
        Object* object = scene->object(index);
        const auto* objectTree =
            object != nullptr ? static_cast<const ObjectKdTree*>(object->rayTree()) : nullptr;
        if (objectTree == nullptr || objectTree->empty()) continue;
        kept.push_back(index);
        tree->items.boxes.push_back(objectTree->rootBox());
    }
    if (kept.empty()) return nullptr;
    tree->setObjects(&tree->items, kept.data(), static_cast<int>(kept.size()));
    if (!tree->build(static_cast<int>(kept.size()), objectExtent, objectClip)) return nullptr;
    return tree.release();
}

bool castSceneRay(Ray& ray, Scene* scene, double maxDistance) {
    if (ray.depth > MaxBounces || scene == nullptr) return false;
    auto* sceneX = dynamic_cast<SceneX*>(scene);
    const KdTree* tree = sceneX != nullptr ? sceneX->rayTree() : nullptr;
    if (tree == nullptr || tree->empty()) return false;
    CastInput in;
    in.origin = ray.origin;
    in.direction = ray.direction;
    in.segmentEnd = ray.origin + ray.direction * 100000.0;
    in.o[0] = static_cast<float>(ray.origin.x);
    in.o[1] = static_cast<float>(ray.origin.y);
    in.o[2] = static_cast<float>(ray.origin.z);
    in.d[0] = static_cast<float>(ray.direction.x);
    in.d[1] = static_cast<float>(ray.direction.y);
    in.d[2] = static_cast<float>(ray.direction.z);
    const bool limited = maxDistance > 0.0;
    tree->traverse(ray.origin, ray.direction, maxDistance, limited,
                   [&](int32_t index, double& distance) {
                       return castRayAtObject(scene, ray, in, index, distance);
                   });
    return ray.hitObject != nullptr;
}
