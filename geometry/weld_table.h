#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/packed_vertex.h"

class PackedObjDB;

// Hash table of packed vertices through which a mesh is built without duplicates: a vertex is
// welded to an earlier one when all eight floats compare equal (so -0 and +0 weld, NaN never
// does). Each builder owns its table for the build (not one table for the process), so meshes
// may be welded on several threads at once. Entries hold vertex indices of the store being built
// and no pointer to it; resetWeld empties table and store's building scratch before a build
// starts.
class WeldTable {
  public:
    WeldTable() = default;
    WeldTable(const WeldTable&) = delete;
    WeldTable& operator=(const WeldTable&) = delete;
    ~WeldTable() = default;

    // Frees every entry and empties the store's input arrays and corner links.
    void resetWeld(PackedObjDB& store);
    // Index of the vertex (u, v, nx, ny, nz, x, y, z) in the store: an equal vertex already added
    // through this table, or a new one whose position widens the store's bounds. w is unused.
    int addWeldedVertex(PackedObjDB& store, double x, double y, double z, double nx, double ny,
                        double nz, double u, double v, double w);

    // Room for at least n vertices without growing.
    void reserve(int n);

    // Vertices the table can find again.
    int nodeCount() const { return nodeCount_; }

  private:
    struct Slot {
        int32_t vertex = -1;  // index into the store's vertices; -1 for an empty slot
        uint32_t hash = 0;    // hash of that vertex, kept to skip most vertex reads
    };

    // Index of the first slot to probe for a hash.
    uint32_t home(uint32_t hash) const { return hash & mask_; }
    // Doubles the slots when half of them are taken; false when no room could be made.
    bool makeRoom();
    // Moves the entries into `count` slots (a power of two above twice the entries).
    void rehash(size_t count);

    // Open addressing with linear probing; the count is a power of two (or zero).
    std::vector<Slot> slots_;
    uint32_t mask_ = 0;
    int nodeCount_ = 0;
};
