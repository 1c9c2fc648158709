/*
 * Keeps a hash table of directed edges in which an edge and its reverse cancel out, and uses it to
 * find a mesh's silhouette. buildSilhouette first welds coinciding vertices through remap_, then
 * toggles the edges of each triangle that faces the eye; an edge shared by two such triangles runs
 * once each way and vanishes, which leaves the border of the facing region. Nodes come from blocks
 * that are freed together, and cancelled nodes are reused through a free list.
 */
#include "objects/edge_table.h"

#include <algorithm>

#include "core/vector2.h"
#include "geometry/interval_sweep.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"

namespace edge_table_detail {

// Vertices closer than this (squared) count as one for the silhouette.
constexpr double kWeldDistanceSquared = 1e-8;
// Intervals overlap up to 0.0002 apart in x, twice the weld distance of 0.0001, so the sweep
// misses no pair that should be welded.
constexpr double kWeldHalfWidth = 0.0001;

Vector3 eyePoint(const Vector3f& p) {
    return {p.x, p.y, p.z};
}

}  // namespace edge_table_detail

// Without a positive count no buckets are made; the first toggleEdge then creates kDefaultBuckets
// of them.
EdgeTable::EdgeTable(int bucketCount) : bucketCount_(bucketCount > 0 ? bucketCount : 0) {
    if (bucketCount_ > 0) {
        buckets_.setCount(bucketCount_);
        for (Node*& head : buckets_)
            head = nullptr;
    }
}

EdgeTable::~EdgeTable() {
    freeBlocks();
}

// Leaves the bucket heads and freeList_ pointing into freed memory, so a caller that goes on using
// the table must reset both.
void EdgeTable::freeBlocks() {
    for (Node* block : blocks_)
        delete[] block;
    blocks_ = DynArray<Node*>(0, 256);
    nextNode_ = nullptr;
    nodesLeft_ = 0;
}

// The bucket count and remap_ survive, so later edges still go through the last welding.
void EdgeTable::clear() {
    freeList_ = nullptr;
    freeBlocks();
    for (Node*& head : buckets_)
        head = nullptr;
}

// The node's fields are not set here; toggleEdge fills them in.
EdgeTable::Node* EdgeTable::allocNode() {
    if (nodesLeft_ > 0) {
        Node* node = nextNode_;
        ++nextNode_;
        --nodesLeft_;
        return node;
    }
    Node* block = new Node[static_cast<size_t>(blockSize_)];
    blocks_.append(block);
    nodesLeft_ = blockSize_ - 1;
    nextNode_ = block + 1;
    return block;
}

// An index outside remap_ stands for itself, so edges can be toggled without any welding.
int EdgeTable::representative(int i) const {
    return i >= 0 && i < remap_.count() ? remap_[i] : i;
}

// Direction matters: 3 to 7 followed by 7 to 3 leaves nothing, while 3 to 7 twice leaves two
// entries.
int EdgeTable::toggleEdge(int a, int b) {
    if (bucketCount_ == 0 || buckets_.count() < bucketCount_) {
        if (bucketCount_ == 0) bucketCount_ = kDefaultBuckets;
        buckets_.setCount(bucketCount_);
        freeList_ = nullptr;
        freeBlocks();
        for (Node*& head : buckets_)
            head = nullptr;
    }
    const int ra = representative(a);
    const int rb = representative(b);
    // Unsigned, so that negative or huge indices still land in a bucket.
    const uint32_t sum = static_cast<uint32_t>(ra) + static_cast<uint32_t>(rb);
    // The sum is the same for both directions (3 + 7 and 7 + 3), so an edge and its reverse share
    // a bucket and one chain is enough to search.
    const int h = static_cast<int>(sum % static_cast<uint32_t>(bucketCount_));
    Node** link = &buckets_[h];
    while (*link != nullptr) {
        Node* node = *link;
        if (node->from == rb && node->to == ra) {
            *link = node->next;
            node->next = freeList_;
            freeList_ = node;
            return 0;
        }
        link = &node->next;
    }
    Node* node = freeList_;
    if (node != nullptr) {
        freeList_ = node->next;
    } else {
        node = allocNode();
    }
    node->from = ra;
    node->to = rb;
    node->next = buckets_[h];
    buckets_[h] = node;
    return 0;
}

int EdgeTable::buildSilhouette(const PackedObjDB& mesh, const DynArray<Vector3f>& eyePositions) {
    using namespace edge_table_detail;
    clear();
    const int n = mesh.vertexCount();
    remap_.setCount(n);
    for (int i = 0; i < n; ++i)
        remap_[i] = i;

    // Weld vertices at one position: candidates overlap in x, then the full distance decides.
    DynArray<Vector2> intervals(n, 10);
    for (int i = 0; i < n; ++i) {
        const double x = mesh.vertex(i).x;
        intervals.append({x - kWeldHalfWidth, x + kWeldHalfWidth});
    }
    IntervalSweep sweep(intervals);
    int first = 0;
    int second = 0;
    while (sweep.nextPair(first, second) != 0) {
        // The lower index wins, so remap_[i] never exceeds i: if 5 meets 2 and 2 already stands
        // for 0, 5 becomes 0 too.
        const int lo = std::min(first, second);
        const int hi = std::max(first, second);
        const Vector3 d = mesh.vertex(remap_[first]) - mesh.vertex(remap_[second]);
        if (Vector3::dot(d, d) <= kWeldDistanceSquared) remap_[hi] = remap_[lo];
    }

    const int eyeCount = eyePositions.count();
    DynArray<int> indices(0, 64);
    for (int e = 0; e < mesh.elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        indices.setCount(0);
        mesh.elementVertexIndices(e, kind, material, indices);
        const int count = indices.count();
        if (count <= 2) continue;
        const int i0 = indices[0];
        // Fan from the first corner: a quad 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3), whose
        // diagonal runs 2 to 0 and then 0 to 2 and cancels if both halves face the eye.
        for (int k = 2; k < count; ++k) {
            const int ip = indices[k - 1];
            const int ic = indices[k];
            if (i0 < 0 || ip < 0 || ic < 0 || i0 >= eyeCount || ip >= eyeCount || ic >= eyeCount) {
                continue;
            }
            Plane plane;
            if (planeFromPoints(plane, eyePoint(eyePositions[i0]), eyePoint(eyePositions[ip]),
                                eyePoint(eyePositions[ic])) != 0) {
                continue;
            }
            // A triangle seen edge-on has c = 0 and counts as facing away.
            if (plane.c > 0.0) {
                toggleEdge(i0, ip);
                toggleEdge(ip, ic);
                toggleEdge(ic, i0);
            }
        }
    }
    return 0;
}

// Appends without emptying out first. Edges come bucket by bucket, not in the order added, and
// their ends are the welded representatives.
void EdgeTable::collectEdges(DynArray<MeshEdge>& out) const {
    for (const Node* head : buckets_) {
        for (const Node* node = head; node != nullptr; node = node->next)
            out.append({node->from, node->to});
    }
}

// Walks every chain, since no running count is kept.
int EdgeTable::edgeCount() const {
    int count = 0;
    for (const Node* head : buckets_) {
        for (const Node* node = head; node != nullptr; node = node->next)
            ++count;
    }
    return count;
}
