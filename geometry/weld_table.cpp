#include "geometry/weld_table.h"

#include <cstring>
#include <new>

#include "geometry/packed_obj_db.h"

namespace weld_table {

constexpr size_t kFirstSlotCount = 1024;
// Slot indices are hashes masked to 32 bits.
constexpr size_t kMostSlots = size_t{1} << 32;

// Hash of all 256 bits of the vertex, with -0 read as +0 so that vertices that compare equal
// hash alike.
uint32_t hashOf(const PackedVertex& v) {
    uint32_t words[8];
    static_assert(sizeof(words) == sizeof(PackedVertex));
    std::memcpy(words, &v, sizeof(words));
    uint64_t h = 0x243F6A8885A308D3ull;
    for (int k = 0; k < 8; k += 2) {
        const uint32_t a = words[k] == 0x80000000u ? 0u : words[k];
        const uint32_t b = words[k + 1] == 0x80000000u ? 0u : words[k + 1];
        h ^= (uint64_t{a} << 32) | b;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

}  // namespace weld_table

void WeldTable::resetWeld(PackedObjDB& store) {
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
    nodeCount_ = 0;
    store.clearBuildingScratch();
}

void WeldTable::rehash(size_t count) {
    std::vector<Slot> fresh(count);
    const uint32_t mask = static_cast<uint32_t>(count - 1);
    for (const Slot& s : slots_) {
        if (s.vertex < 0) continue;
        uint32_t at = s.hash & mask;
        while (fresh[at].vertex >= 0)
            at = (at + 1) & mask;
        fresh[at] = s;
    }
    slots_.swap(fresh);
    mask_ = mask;
}

void WeldTable::reserve(int n) {
    if (n <= 0) return;
    // A quarter more than asked for: a mesh's welded copy often has a few more vertices (seams,
    // cut tiles), and growing would move every entry once more.
    const size_t wanted = static_cast<size_t>(n) + static_cast<size_t>(n) / 4;
    size_t count = weld_table::kFirstSlotCount;
    while (count / 2 < wanted && count < weld_table::kMostSlots)
        count *= 2;
    if (count > slots_.size()) rehash(count);
}

bool WeldTable::makeRoom() {
    const size_t count = slots_.size();
    if (count != 0 && static_cast<size_t>(nodeCount_) + 1 <= count / 2) return true;
    if (count < weld_table::kMostSlots) {
        try {
            rehash(count == 0 ? weld_table::kFirstSlotCount : 2 * count);
            return true;
        } catch (const std::bad_alloc&) {
            // Carry on in the slots there are.
        }
    }
    // The table still takes entries while one slot stays free, so that every probe ends.
    return count != 0 && static_cast<size_t>(nodeCount_) + 2 <= count;
}

int WeldTable::addWeldedVertex(PackedObjDB& store, double x, double y, double z, double nx,
                               double ny, double nz, double u, double v, double) {
    const auto f = [](double d) { return static_cast<float>(d); };
    const PackedVertex candidate{f(u), f(v), f(nx), f(ny), f(nz), f(x), f(y), f(z)};
    const uint32_t hash = weld_table::hashOf(candidate);
    const DynArray<PackedVertex>& vertices = store.vertices();
    if (!slots_.empty()) {
        for (uint32_t at = home(hash);; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.vertex < 0) break;
            // An entry from before a clear of the store names nothing any more.
            if (s.hash == hash && s.vertex < vertices.count() && vertices[s.vertex] == candidate)
                return s.vertex;
        }
    }
    const int index = store.addPackedVertex(candidate.x, candidate.y, candidate.z, candidate.u,
                                            candidate.v, candidate.nx, candidate.ny, candidate.nz);
    store.includeInBounds({candidate.x, candidate.y, candidate.z});
    // Without room the vertex is merely left unwelded.
    if (!makeRoom()) return index;
    uint32_t at = home(hash);
    while (slots_[at].vertex >= 0)
        at = (at + 1) & mask_;
    slots_[at] = Slot{index, hash};
    ++nodeCount_;
    return index;
}
