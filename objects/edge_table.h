#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "geometry/vector3f.h"

class PackedObjDB;

// One mesh edge by vertex index, from -> to.
struct MeshEdge {
    int32_t from = 0;
    int32_t to = 0;

    bool operator==(const MeshEdge& o) const = default;
};

// Collects mesh edges so that an edge met in both directions cancels: what is left of the
// front-facing triangles of a closed mesh is its outline. Edges are kept in representative
// vertex indices, so that vertices at one position count as one. Nodes come from blocks that are
// freed only as a whole.
class EdgeTable {
  public:
    struct Node {
        int32_t from = 0;
        int32_t to = 0;
        Node* next = nullptr;
    };

    static constexpr int kBlockSize = 1024;
    static constexpr int kDefaultBuckets = 4096;

    // bucketCount 0 allocates nothing until the first edge arrives.
    explicit EdgeTable(int bucketCount);
    ~EdgeTable();
    EdgeTable(const EdgeTable&) = delete;
    EdgeTable& operator=(const EdgeTable&) = delete;

    // Frees every block and empties every bucket and the free list.
    void clear();
    // Removes the reverse edge (b, a) when the table holds it, else adds (a, b). Returns 0.
    int toggleEdge(int a, int b);
    // A node from the newest block, or from a new block (out-of-memory exception when none can be
    // had).
    Node* allocNode();
    // The edges bounding the front-facing part of the mesh as seen through the eye-space
    // positions (one per vertex; a triangle faces front when its eye-space normal has z > 0).
    // Returns 0.
    int buildSilhouette(const PackedObjDB& mesh, const DynArray<Vector3f>& eyePositions);

    // The edges the table holds, bucket by bucket.
    void collectEdges(DynArray<MeshEdge>& out) const;
    int edgeCount() const;
    int bucketCount() const { return bucketCount_; }
    // Vertex index to representative vertex index, after buildSilhouette.
    const DynArray<int>& remap() const { return remap_; }

  private:
    void freeBlocks();
    // The representative of a vertex; an index the remap does not cover stands for itself.
    int representative(int i) const;

    DynArray<Node*> blocks_{0, 256};
    int blockSize_ = kBlockSize;
    Node* nextNode_ = nullptr;
    int nodesLeft_ = 0;
    DynArray<Node*> buckets_{0, 10};
    Node* freeList_ = nullptr;
    int bucketCount_ = 0;
    DynArray<int> remap_{0, 10};
};
