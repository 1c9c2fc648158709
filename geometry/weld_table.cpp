#include "geometry/weld_table.h"

#include <cmath>
#include <limits>

#include "geometry/packed_obj_db.h"

namespace weld_table {

// Truncation toward zero into int32; out-of-range and NaN products are pinned so that the
// conversion is always defined.
uint32_t truncated(double d) {
    if (std::isnan(d)) return 0u;
    if (d >= 2147483647.0) return static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    if (d <= -2147483648.0) return static_cast<uint32_t>(std::numeric_limits<int32_t>::min());
    return static_cast<uint32_t>(static_cast<int32_t>(d));
}

// The candidate is compared against vertices already in the store.
struct Lookup {
    const PackedObjDB* store = nullptr;
    PackedVertex candidate;
};

bool sameVertex(const void* context, int32_t nodeKey, int32_t) {
    const auto* lookup = static_cast<const Lookup*>(context);
    const DynArray<PackedVertex>& vertices = lookup->store->vertices();
    // A node from before a clear of the store names nothing any more.
    if (nodeKey < 0 || nodeKey >= vertices.count()) return false;
    return vertices[nodeKey] == lookup->candidate;
}

}  // namespace weld_table

WeldTable::~WeldTable() {
    chainClearAll(buckets_, kBucketCount, nullptr, nullptr);
}

int WeldTable::bucketOf(const PackedVertex& v) {
    using weld_table::truncated;
    // Unsigned so the sum wraps in 32 bits.
    const uint32_t h = truncated(383.0 * v.u) + truncated(421.0 * v.v) + truncated(181.0 * v.nx) +
                       truncated(211.0 * v.ny) + truncated(241.0 * v.nz) + truncated(331.0 * v.x) +
                       truncated(443.0 * v.y) + truncated(293.0 * v.z);
    int bucket = static_cast<int32_t>(h) % kBucketCount;
    if (bucket < 0) bucket += kBucketCount;
    return bucket;
}

void WeldTable::resetWeld(PackedObjDB& store) {
    chainClearAll(buckets_, kBucketCount, nullptr, nullptr);
    nodeCount_ = 0;
    store.clearBuildingScratch();
}

int WeldTable::addWeldedVertex(PackedObjDB& store, double x, double y, double z, double nx,
                               double ny, double nz, double u, double v, double) {
    const auto f = [](double d) { return static_cast<float>(d); };
    const weld_table::Lookup lookup{
        &store, PackedVertex{f(u), f(v), f(nx), f(ny), f(nz), f(x), f(y), f(z)}};
    const int bucket = bucketOf(lookup.candidate);
    int32_t found = -1;
    if (chainFind(buckets_, -1, found, bucket, weld_table::sameVertex, &lookup) == 1) return found;
    const PackedVertex& c = lookup.candidate;
    const int index = store.addPackedVertex(c.x, c.y, c.z, c.u, c.v, c.nx, c.ny, c.nz);
    store.includeInBounds({c.x, c.y, c.z});
    // Without a node the vertex is merely left unwelded.
    if (chainInsert(buckets_, index, index, bucket) == 0) ++nodeCount_;
    return index;
}
