#pragma once

#include <cstdint>

#include "geometry/bucket_chain.h"
#include "geometry/packed_vertex.h"

class PackedObjDB;

// Hash table of packed vertices through which a mesh is built without duplicates. Each builder
// owns its table for the build (not one table for the process), so meshes may be welded on
// several threads at once. Nodes hold vertex indices of the store being built and no pointer to
// it; resetWeld empties table and store's building scratch before a build starts.
class WeldTable {
  public:
    // A prime, so that the multiplier sums of nearby vertices spread over the buckets.
    static constexpr int kBucketCount = 4093;

    WeldTable() = default;
    WeldTable(const WeldTable&) = delete;
    WeldTable& operator=(const WeldTable&) = delete;
    ~WeldTable();

    // Bucket of a packed vertex, 0..kBucketCount-1.
    static int bucketOf(const PackedVertex& v);

    // Frees every node and empties the store's input arrays and corner links.
    void resetWeld(PackedObjDB& store);
    // Index of the vertex (u, v, nx, ny, nz, x, y, z) in the store: an equal vertex already added
    // through this table, or a new one whose position widens the store's bounds. w is unused.
    int addWeldedVertex(PackedObjDB& store, double x, double y, double z, double nx, double ny,
                        double nz, double u, double v, double w);

    int nodeCount() const { return nodeCount_; }

  private:
    ChainNode* buckets_[kBucketCount] = {};
    int nodeCount_ = 0;
};
