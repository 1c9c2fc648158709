/*
 * Slow reference versions of welding, smoothing and display building, each working on a
 * PackedObjDB in place. For normals, elements give plane normals, near-coincident vertices are
 * grouped by representative, and the pairwise smoothing pass splits vertices and fills the store's
 * weld map, which the accumulating pass then reads, so the two must run in that order. For
 * display, source polygons are copied into a reusable piece, cut by a tile grid or passed whole,
 * and welded corner by corner through a hash table into the result. The order in which vertices
 * are added is part of the outcome, so reordering a loop changes what callers compare against.
 */
#pragma once

// The first versions of the vertex weld, the normal smoothing and the display-mesh build, kept
// as oracles: the library's faster structures must give the same vertices, orders and normals.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/dyn_array.h"
#include "core/math_constants.h"
#include "core/matrix4.h"
#include "core/polygon_grid.h"
#include "geometry/bucket_chain.h"
#include "geometry/material_stack_owner.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"
#include "geometry/sort_compare.h"

namespace mesh_reference {

// True when both arrays hold the same vertices bit for bit (so -0 differs from +0 and a NaN
// matches only the same NaN).
inline bool sameBits(const DynArray<PackedVertex>& a, const DynArray<PackedVertex>& b) {
    if (a.count() != b.count()) return false;
    // memcmp must not be given a null pointer even for zero bytes, so two empty arrays are settled
    // before it is called.
    return a.count() == 0 ||
           std::memcmp(a.data(), b.data(), sizeof(PackedVertex) * static_cast<size_t>(a.count())) ==
               0;
}

// Weld table of 4093 bucket chains hashed by a sum of scaled, truncated floats.
class OldWeldTable {
  public:
    static constexpr int kBucketCount = 4093;

    OldWeldTable() = default;
    // The buckets are raw chain heads that the destructor clears; a copy would leave two tables
    // clearing the same nodes.
    OldWeldTable(const OldWeldTable&) = delete;
    OldWeldTable& operator=(const OldWeldTable&) = delete;
    ~OldWeldTable() { chainClearAll(buckets_, kBucketCount, nullptr, nullptr); }

    // Converting an out-of-range double or a NaN to int32_t is undefined, so NaN becomes 0 and
    // large values saturate: 331 * 3e30 gives 2147483647. The unsigned result lets the caller's
    // sum wrap: -1.9 truncates to -1 and returns 0xFFFFFFFF.
    static uint32_t truncated(double d) {
        if (std::isnan(d)) return 0u;
        if (d >= 2147483647.0) return static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
        if (d <= -2147483648.0) return static_cast<uint32_t>(std::numeric_limits<int32_t>::min());
        return static_cast<uint32_t>(static_cast<int32_t>(d));
    }

    // Both zeros truncate to 0, so -0 and +0 land in the same bucket. Close but unequal vertices
    // may land in different ones, so this finds equal vertices and is no proximity search.
    static int bucketOf(const PackedVertex& v) {
        const uint32_t h = truncated(383.0 * v.u) + truncated(421.0 * v.v) +
                           truncated(181.0 * v.nx) + truncated(211.0 * v.ny) +
                           truncated(241.0 * v.nz) + truncated(331.0 * v.x) +
                           truncated(443.0 * v.y) + truncated(293.0 * v.z);
        // The sum is read as signed and % keeps the sign, so a negative remainder is moved up:
        // 0xFFFFFFFF is -1, which becomes bucket 4092.
        int bucket = static_cast<int32_t>(h) % kBucketCount;
        if (bucket < 0) bucket += kBucketCount;
        return bucket;
    }

    void resetWeld(PackedObjDB& store) {
        chainClearAll(buckets_, kBucketCount, nullptr, nullptr);
        nodeCount_ = 0;
        store.clearBuildingScratch();
    }

    // Returns the index of an equal vertex already in the table, or adds the vertex and returns
    // its new index. Values are narrowed to float before hashing and comparing, so doubles that
    // round to the same floats weld. The unnamed last argument, the third texture component, is
    // ignored.
    int addWeldedVertex(PackedObjDB& store, double x, double y, double z, double nx, double ny,
                        double nz, double u, double v, double) {
        const auto f = [](double d) { return static_cast<float>(d); };
        const Lookup lookup{&store,
                            PackedVertex{f(u), f(v), f(nx), f(ny), f(nz), f(x), f(y), f(z)}};
        const int bucket = bucketOf(lookup.candidate);
        int32_t found = -1;
        if (chainFind(buckets_, -1, found, bucket, sameVertex, &lookup) == 1) return found;
        const PackedVertex& c = lookup.candidate;
        // PackedVertex is filled with texture, normal, then position, while this call takes
        // position, texture, then normal; keep the two orders apart when editing either.
        const int index = store.addPackedVertex(c.x, c.y, c.z, c.u, c.v, c.nx, c.ny, c.nz);
        store.includeInBounds({c.x, c.y, c.z});
        // The index serves as the node's key, which sameVertex uses to find the vertex again. It
        // is returned even if the insert does not report 0; only the count depends on that.
        if (chainInsert(buckets_, index, index, bucket) == 0) ++nodeCount_;
        return index;
    }

    int nodeCount() const { return nodeCount_; }

  private:
    struct Lookup {
        const PackedObjDB* store = nullptr;
        PackedVertex candidate;
    };

    // The node holds just a vertex index, so the comparison reads the store's current vertices; an
    // index outside them counts as no match.
    static bool sameVertex(const void* context, int32_t nodeKey, int32_t) {
        const auto* lookup = static_cast<const Lookup*>(context);
        const DynArray<PackedVertex>& vertices = lookup->store->vertices();
        if (nodeKey < 0 || nodeKey >= vertices.count()) return false;
        return vertices[nodeKey] == lookup->candidate;
    }

    ChainNode* buckets_[kBucketCount] = {};
    int nodeCount_ = 0;
};

// Zero means no usable plane: a missing record, fewer than three corners, or a failure from
// planeOfPoints. smoothNormals skips such elements and accumulateNormals adds nothing for them. A
// corner outside the index list becomes the origin, which keeps the point count equal to the
// corner count.
inline Vector3 elementNormal(const PackedObjDB& store, int i) {
    const PackedElement* e = store.elementRecord(i);
    if (e == nullptr || e->count < 3) return {};
    const DynArray<int32_t>& indices = store.indexList();
    DynArray<Vector3> points;
    for (int k = 0; k < e->count; ++k) {
        const int at = e->first + k;
        points.append(at >= 0 && at < indices.count() ? store.vertex(indices[at]) : Vector3{});
    }
    Plane plane;
    if (planeOfPoints(plane, points) != 0) return {};
    return {plane.a, plane.b, plane.c};
}

// Representative of every vertex: walking the vertices by x, each one not yet taken takes every
// later one in a 0.0001 window of x that lies closer than 0.0001.
inline std::vector<int> representatives(const DynArray<PackedVertex>& vertices) {
    const int n = vertices.count();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    // Equal x falls back to the vertex index, since std::sort is not stable and the walk order
    // decides the grouping.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int byX = sort_compare::compareAscending(vertices[a].x, vertices[b].x);
        return byX != 0 ? byX < 0 : a < b;
    });
    std::vector<int> rep(static_cast<size_t>(n), -1);
    for (int k = 0; k < n; ++k) {
        const int i = order[static_cast<size_t>(k)];
        // A vertex already taken takes no others, so closeness is not passed along. With x at 0,
        // 0.00008 and 0.00016, the first takes the second, and the third represents itself
        // although it is 0.00008 from the second.
        if (rep[static_cast<size_t>(i)] >= 0) continue;
        rep[static_cast<size_t>(i)] = i;
        const PackedVertex& p = vertices[i];
        for (int m = k + 1; m < n; ++m) {
            const int j = order[static_cast<size_t>(m)];
            const PackedVertex& q = vertices[j];
            // Written as a negation so that a NaN difference, as between two equal infinities,
            // also ends the window.
            if (!(static_cast<double>(q.x) - p.x <= 0.0001)) break;
            if (rep[static_cast<size_t>(j)] >= 0) continue;
            const double dx = static_cast<double>(q.x) - p.x;
            const double dy = static_cast<double>(q.y) - p.y;
            const double dz = static_cast<double>(q.z) - p.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.0001) rep[static_cast<size_t>(j)] = i;
        }
    }
    return rep;
}

// The smoothing rule pair by pair over the corners grouped by representative.
inline void smoothNormals(PackedObjDB& store, double angle) {
    const int n = store.vertexCount();
    const std::vector<int> rep = representatives(store.vertices());
    DynArray<int32_t>& weld = store.weldMap();
    // Each vertex starts as its own weld target, with one entry per vertex.
    weld.setCount(n);
    for (int v = 0; v < n; ++v)
        weld[v] = v;
    // A negative angle selects the default limit of 89.9 degrees. Normals are compared by cosine,
    // so a limit of 60 degrees asks for a dot product of at least about 0.5.
    if (angle < 0.0) angle = 89.9;
    const double cosLimit = std::cos(angle * kDegreesToRadians);
    struct Rec {
        int rep, element, corner;
    };
    std::vector<Rec> recs;
    std::vector<Vector3> normals;
    for (int e = 0; e < store.elementCount(); ++e) {
        normals.push_back(elementNormal(store, e).normalized());
        const PackedElement* r = store.elementRecord(e);
        for (int k = 0; k < r->count; ++k) {
            const int at = r->first + k;
            const int v = at < store.indexList().count() ? store.indexList()[at] : -1;
            if (v < 0 || v >= n) continue;
            recs.push_back({rep[static_cast<size_t>(v)], e, k});
        }
    }
    // The pair loop depends on this order: corner place comes before element, so an element naming
    // the vertex at its first corner is compared ahead of one naming it later. Element and corner
    // together are unique, which leaves no ties.
    std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
        if (a.rep != b.rep) return a.rep < b.rep;
        if (a.corner != b.corner) return a.corner < b.corner;
        return a.element < b.element;
    });
    const auto zero = [](const Vector3& q) { return q.x == 0.0 && q.y == 0.0 && q.z == 0.0; };
    DynArray<int32_t>& idx = store.indexList();
    for (size_t a = 0; a < recs.size(); ++a) {
        const Vector3& na = normals[static_cast<size_t>(recs[a].element)];
        if (zero(na)) continue;
        for (size_t b = a + 1; b < recs.size() && recs[b].rep == recs[a].rep; ++b) {
            const Vector3& nb = normals[static_cast<size_t>(recs[b].element)];
            if (zero(nb)) continue;
            const int sa = store.elementRecord(recs[a].element)->first + recs[a].corner;
            const int sb = store.elementRecord(recs[b].element)->first + recs[b].corner;
            if (Vector3::dot(na, nb) >= cosLimit) {
                // Copies the target held at this moment, so a later pair may replace it and the
                // order of pairs matters.
                weld[idx[sb]] = weld[idx[sa]];
            } else if (idx[sa] == idx[sb]) {
                // Copied by value, because adding a vertex may move the array a reference would
                // point into.
                const PackedVertex c = store.vertices()[idx[sa]];
                const int made = store.addPackedVertex(c.x, c.y, c.z, c.u, c.v, c.nx, c.ny, c.nz);
                idx[sb] = made;
                // Keeps the weld map as long as the vertex list, which accumulateNormals requires;
                // the new vertex is its own target.
                weld.append(made);
            }
        }
    }
}

// Returns false before changing any normal if the weld map differs in length from the vertices or
// names one out of range.
inline bool accumulateNormals(PackedObjDB& store, bool flip) {
    const int n = store.vertexCount();
    const DynArray<int32_t>& weld = store.weldMap();
    if (weld.count() != n) return false;
    for (int v = 0; v < n; ++v) {
        if (weld[v] < 0 || weld[v] >= n) return false;
    }
    std::vector<Vector3> sums(static_cast<size_t>(n));
    const DynArray<int32_t>& indices = store.indexList();
    for (int i = 0; i < store.elementCount(); ++i) {
        const Vector3 normal = elementNormal(store, i);
        const PackedElement* e = store.elementRecord(i);
        for (int k = 0; k < e->count; ++k) {
            const int at = e->first + k;
            const int v = at < indices.count() ? indices[at] : -1;
            if (v < 0 || v >= n) continue;
            sums[static_cast<size_t>(weld[v])] = sums[static_cast<size_t>(weld[v])] + normal;
        }
    }
    // Hands each target's sum back to its members. This runs in place in ascending order, so a
    // target with a smaller index has already been replaced when it is read.
    for (int v = 0; v < n; ++v)
        sums[static_cast<size_t>(v)] = sums[static_cast<size_t>(weld[v])];
    DynArray<PackedVertex>& vertices = store.vertices();
    for (int v = 0; v < n; ++v) {
        const double sign = flip ? -1.0 : 1.0;
        const Vector3& s = sums[static_cast<size_t>(v)];
        // Narrowed to float before normalizing; normalizing in double first could change the last
        // bits.
        const Vector3f unit =
            Vector3f{static_cast<float>(sign * s.x), static_cast<float>(sign * s.y),
                     static_cast<float>(sign * s.z)}
                .normalized();
        vertices[v].nx = unit.x;
        vertices[v].ny = unit.y;
        vertices[v].nz = unit.z;
    }
    store.setFlags(store.flags() | PackedObjDB::kHasNormals);
    return true;
}

inline void computeNormals(PackedObjDB& store, double angle, bool flip) {
    smoothNormals(store, angle);
    accumulateNormals(store, flip);
}

// The display-mesh build of a packed store, welding through the old table.
struct DisplayBuilder {
    explicit DisplayBuilder(PackedObjDB& store) : result(store) {}
    PackedObjDB& result;
    std::unique_ptr<OldWeldTable> weld = std::make_unique<OldWeldTable>();
    DynArray<int> run;
};

inline double cartoonCoordinate(const Vector3& n, const Matrix4& m, const Vector3& light) {
    const Vector3 turned = Vector3{m(0, 0) * n.x + m(0, 1) * n.y + m(0, 2) * n.z,
                                   m(1, 0) * n.x + m(1, 1) * n.y + m(1, 2) * n.z,
                                   m(2, 0) * n.x + m(2, 1) * n.y + m(2, 2) * n.z}
                               .normalized();
    const double d = Vector3::dot(light, turned);
    // The negated test also sends NaN to 0.01. Otherwise the value is clamped: -0.3 gives 0.01,
    // 0.5 stays, and 1 gives 0.99.
    if (!(d > 0.01)) return 0.01;
    return d < 0.99 ? d : 0.99;
}

inline void addPiece(DisplayBuilder& b, const TilePolygon& piece) {
    const int n = piece.vertexCount();
    const bool tex = piece.hasTexCoords();
    const bool nrm = piece.hasNormals();
    Vector3 planeNormal;
    // Without normals of its own, a piece takes the plane of its first three corners for every
    // corner.
    if (!nrm && n >= 3) {
        Plane plane;
        planeFromPoints(plane, piece.positions[0], piece.positions[1], piece.positions[2]);
        planeNormal = {plane.a, plane.b, plane.c};
    }
    b.run.setCount(0);
    for (int k = 0; k < n; ++k) {
        const Vector3& p = piece.positions[k];
        const Vector3& nv = nrm ? piece.normals[k] : planeNormal;
        const Vector3 t = tex ? piece.texCoords[k] : Vector3{};
        b.run.append(
            b.weld->addWeldedVertex(b.result, p.x, p.y, p.z, nv.x, nv.y, nv.z, t.x, t.y, t.z));
    }
    // Checked after welding, so the corners of a rejected piece still remain in the result's
    // vertices and bounds.
    if (n <= 2 || n > PackedObjDB::kMaxElementCount) return;
    const int material = static_cast<int>(piece.attributeA);
    b.result.appendPolygon(n, b.run.data(), material, material, static_cast<int>(piece.attributeB));
}

inline void addDicedPiece(void* context, const TilePolygon& piece) {
    addPiece(*static_cast<DisplayBuilder*>(context), piece);
}

// Rebuilds result from the polygons of source and returns whether any corner received a cartoon
// coordinate. The two stores must be different objects, since result is cleared before source is
// read.
inline bool buildDisplayMesh(PackedObjDB& result, const PackedObjDB& source,
                             const Vector3& tileSize, const Vector3& origin,
                             const MaterialStackOwner* owner, const Vector3* light,
                             const Matrix4& normalMatrix) {
    result.clear();
    DisplayBuilder builder(result);
    TileGrid grid;
    for (int axis = 0; axis < 3; ++axis) {
        grid.cellSize[axis] = tileSize[axis];
        grid.origin[axis] = origin[axis];
    }
    grid.callback = addDicedPiece;
    grid.context = &builder;
    TilePolygon piece;
    bool anyCartoon = false;
    const DynArray<int32_t>& runs = source.indexList();
    for (int i = 0; i < source.elementCount(); ++i) {
        const PackedElement& e = *source.elementRecord(i);
        if (e.kind != GeometryInterface::kPolygon) continue;
        // Summed in 64 bits, because a first index near the int limit plus the count would
        // overflow.
        if (e.first < 0 || int64_t{e.first} + e.count > runs.count()) continue;
        bool cartoon = false, whole = false;
        if (owner != nullptr) {
            cartoon = owner->usesMaterialStyle(e.material, MaterialStackOwner::kCartoon);
            // These two styles bypass the tiling, so their polygons keep their own outline without
            // cuts.
            whole = owner->usesMaterialStyle(e.material, MaterialStackOwner::kWireframe) ||
                    owner->usesMaterialStyle(e.material, MaterialStackOwner::kHiddenLine);
        }
        // Without a light the source texture coordinates are kept, and the light pointer is never
        // dereferenced.
        cartoon = cartoon && light != nullptr;
        piece.clear();
        // The attributes are unsigned, and addPiece casts them back, so a tag of -1 travels as
        // 0xFFFFFFFF and returns as -1.
        piece.attributeA = static_cast<uint32_t>(int{e.material});
        piece.attributeB = static_cast<uint32_t>(e.tag);
        for (int k = 0; k < e.count; ++k) {
            const int v = runs[e.first + k];
            const Vector3 n = source.normal(v);
            piece.positions.append(source.vertex(v));
            piece.normals.append(n);
            if (cartoon) {
                const double d = cartoonCoordinate(n, normalMatrix, *light);
                piece.texCoords.append({d, d, 0.0});
                anyCartoon = true;
            } else {
                piece.texCoords.append(source.texCoord(v));
            }
        }
        if (whole) {
            addPiece(builder, piece);
        } else {
            tilePolygon(0, piece, grid);
        }
    }
    // Done only after the last piece, since welding across polygons needs the chains throughout
    // the loop.
    builder.weld->resetWeld(result);
    return anyCartoon;
}

}  // namespace mesh_reference
