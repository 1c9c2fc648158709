// Display preparation of packed meshes: tiling into a welded copy, cartoon
// texture coordinates and the element orders used for drawing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include "core/matrix4.h"
#include "core/polygon_grid.h"
#include "geometry/diagnostic_print.h"
#include "geometry/material_stack_owner.h"
#include "geometry/obj_db.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"
#include "geometry/sort_compare.h"
#include "geometry/weld_table.h"

namespace display_mesh {

constexpr double kCartoonLow = 0.01;
constexpr double kCartoonHigh = 0.99;

// The state of one display build: its own weld table, so that builds on several
// threads never share one.
struct Builder {
    explicit Builder(PackedObjDB& store) : result(store) {}
    PackedObjDB& result;
    std::unique_ptr<WeldTable> weld = std::make_unique<WeldTable>();
    DynArray<int> run;
};

// Light falling on a normal turned by the rows of the normal matrix, kept
// inside 0.01 .. 0.99.
double cartoonCoordinate(const Vector3& n, const Matrix4& m, const Vector3& light) {
    const Vector3 turned = Vector3{m(0, 0) * n.x + m(0, 1) * n.y + m(0, 2) * n.z,
                                   m(1, 0) * n.x + m(1, 1) * n.y + m(1, 2) * n.z,
                                   m(2, 0) * n.x + m(2, 1) * n.y + m(2, 2) * n.z}
                               .normalized();
    const double d = Vector3::dot(light, turned);
    // Written so that a NaN lands on the low end.
    if (!(d > kCartoonLow)) return kCartoonLow;
    return d < kCartoonHigh ? d : kCartoonHigh;
}

// Adds a piece's points through the weld table and, for more than two points, a
// polygon of them.
void addPiece(Builder& b, const TilePolygon& piece) {
    const int n = piece.vertexCount();
    const bool tex = piece.hasTexCoords();
    const bool nrm = piece.hasNormals();
    Vector3 planeNormal;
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
    if (n <= 2) return;
    if (n > PackedObjDB::kMaxElementCount) {
        diagnosticPrint("buildDisplayMesh: piece of %d vertices dropped\n", n);
        return;
    }
    const int material = static_cast<int>(piece.attributeA);
    b.result.appendPolygon(n, b.run.data(), material, material, static_cast<int>(piece.attributeB));
}

void addDicedPiece(void* context, const TilePolygon& piece) {
    addPiece(*static_cast<Builder*>(context), piece);
}

TileGrid gridOf(const Vector3& tileSize, const Vector3& origin, Builder& b) {
    TileGrid grid;
    for (int axis = 0; axis < 3; ++axis) {
        grid.cellSize[axis] = tileSize[axis];
        grid.origin[axis] = origin[axis];
    }
    grid.callback = addDicedPiece;
    grid.context = &b;
    return grid;
}

// Sizes an array for a whole rebuild at once; never shrinks it.
template <typename T>
void presize(DynArray<T>& array, int64_t n) {
    if (n > array.capacity() && n <= std::numeric_limits<int>::max())
        array.reserve(static_cast<int>(n));
}

// Styles of an element's material: cartoon, and whether its polygon stays
// whole.
struct MaterialStyles {
    bool cartoon = false;
    bool whole = false;
};

MaterialStyles stylesOf(const MaterialStackOwner* owner, int material) {
    MaterialStyles s;
    if (owner == nullptr) return s;
    s.cartoon = owner->usesMaterialStyle(material, MaterialStackOwner::kCartoon);
    s.whole = owner->usesMaterialStyle(material, MaterialStackOwner::kWireframe) ||
              owner->usesMaterialStyle(material, MaterialStackOwner::kHiddenLine);
    return s;
}

// True when the run of e lies inside an index list of n entries.
bool runInside(const PackedElement& e, int n) {
    return e.first >= 0 && int64_t{e.first} + e.count <= n;
}

// Puts the records in the given order by moving them; no triangle list is
// copied.
void applyOrder(DynArray<PackedElement>& elements, const DynArray<int>& order) {
    const int n = elements.count();
    DynArray<PackedElement> sorted(n, elements.growStep());
    sorted.setCount(n);
    for (int k = 0; k < n; ++k)
        sorted[k] = std::move(elements[order[k]]);
    elements = std::move(sorted);
}

DynArray<int> identityOrder(int n) {
    DynArray<int> order(n, DynArray<int>::kDefaultStep);
    for (int i = 0; i < n; ++i)
        order.append(i);
    return order;
}

}  // namespace display_mesh

bool PackedObjDB::buildDisplayMesh(const PackedObjDB& source, const Vector3& tileSize,
                                   const Vector3& origin, const MaterialStackOwner* owner,
                                   const Vector3* light, const Matrix4& normalMatrix) {
    if (&source == this) {
        const PackedObjDB copy(source);
        return buildDisplayMesh(copy, tileSize, origin, owner, light, normalMatrix);
    }
    clear();
    // Room for a copy of the source at once; tiles add to it, the arrays then growing by half
    // each time, which touches far less memory than room for the most tiles could take.
    display_mesh::presize(vertices_, source.vertexCount());
    display_mesh::presize(indices_, source.indexList().count());
    display_mesh::presize(elements_, source.elementCount());

    display_mesh::Builder builder(*this);
    builder.weld->reserve(source.vertexCount());
    const TileGrid grid = display_mesh::gridOf(tileSize, origin, builder);
    // One piece for the whole run; its lists grow with the largest element.
    TilePolygon piece;
    bool anyCartoon = false;
    const DynArray<int32_t>& runs = source.indexList();
    for (int i = 0; i < source.elementCount(); ++i) {
        const PackedElement& e = *source.elementRecord(i);
        if (e.kind != kPolygon) continue;
        if (!display_mesh::runInside(e, runs.count())) {
            diagnosticPrint("buildDisplayMesh: element %d names indices past the list\n", i);
            continue;
        }
        const display_mesh::MaterialStyles styles = display_mesh::stylesOf(owner, e.material);
        const bool cartoon = styles.cartoon && light != nullptr;
        piece.clear();
        piece.attributeA = static_cast<uint32_t>(int{e.material});
        piece.attributeB = static_cast<uint32_t>(e.tag);
        for (int k = 0; k < e.count; ++k) {
            const int v = runs[e.first + k];
            const Vector3 n = source.normal(v);
            piece.positions.append(source.vertex(v));
            piece.normals.append(n);
            if (cartoon) {
                const double d = display_mesh::cartoonCoordinate(n, normalMatrix, *light);
                piece.texCoords.append({d, d, 0.0});
                anyCartoon = true;
            } else {
                piece.texCoords.append(source.texCoord(v));
            }
        }
        if (styles.whole) {
            display_mesh::addPiece(builder, piece);
        } else {
            tilePolygon(0, piece, grid);
        }
    }
    builder.weld->resetWeld(*this);
    return anyCartoon;
}

bool PackedObjDB::buildDisplayMeshFromObjDB(const ObjDB& source, const Vector3& tileSize,
                                            const Vector3& origin, const MaterialStackOwner* owner,
                                            const Vector3* light, const Matrix4& normalMatrix) {
    clear();
    display_mesh::presize(vertices_, source.vertexCount());
    display_mesh::presize(indices_, 4 * int64_t{source.elementCount()});
    display_mesh::presize(elements_, source.elementCount());

    display_mesh::Builder builder(*this);
    builder.weld->reserve(source.vertexCount());
    const TileGrid grid = display_mesh::gridOf(tileSize, origin, builder);
    TilePolygon piece;
    bool anyCartoon = false;
    for (int i = 0; i < source.elementCount(); ++i) {
        int kind = 0, material = -1, count = 0, texCount = 0, normalCount = 0, tag = -1;
        const int* positions = nullptr;
        const int* texCoords = nullptr;
        const int* normals = nullptr;
        source.elementLists(i, kind, material, count, positions, texCount, texCoords, normalCount,
                            normals, &tag);
        if (kind != kPolygon || count <= 0 || positions == nullptr) continue;
        const display_mesh::MaterialStyles styles = display_mesh::stylesOf(owner, material);
        const bool cartoon = styles.cartoon && light != nullptr && texCoords != nullptr;
        // An element with texture coordinates but no normals lights its cartoon
        // coordinates with its face normal, the normal its points receive when
        // added.
        const Vector3 faceNormal =
            cartoon && normals == nullptr ? source.elementNormal(i) : Vector3{};
        piece.clear();
        piece.attributeA = static_cast<uint32_t>(material);
        piece.attributeB = static_cast<uint32_t>(tag);
        for (int k = 0; k < count; ++k) {
            piece.positions.append(source.vertex(positions[k]));
            const Vector3 n = normals != nullptr ? source.normal(normals[k]) : faceNormal;
            if (normals != nullptr) piece.normals.append(n);
            if (texCoords == nullptr) continue;
            if (cartoon) {
                const double d = display_mesh::cartoonCoordinate(n, normalMatrix, *light);
                piece.texCoords.append({d, d, 0.0});
                anyCartoon = true;
            } else {
                piece.texCoords.append(source.texCoord(texCoords[k]));
            }
        }
        if (styles.whole) {
            display_mesh::addPiece(builder, piece);
        } else {
            tilePolygon(0, piece, grid);
        }
    }
    builder.weld->resetWeld(*this);
    return anyCartoon;
}

int PackedObjDB::applyCartoonTexCoords(const MaterialStackOwner* owner, const Vector3* light,
                                       const Matrix4& normalMatrix) {
    if (owner == nullptr || light == nullptr) return 1;
    bool any = false;
    const int stacks = owner->materialStackCount();
    for (int part = 0; part < stacks && !any; ++part)
        any = owner->usesMaterialStyle(part, MaterialStackOwner::kCartoon);
    if (!any) return 1;
    const int nv = vertices_.count();
    for (const PackedElement& e : elements_) {
        if (!owner->usesMaterialStyle(e.material, MaterialStackOwner::kCartoon)) continue;
        if (!display_mesh::runInside(e, indices_.count())) continue;
        for (int k = 0; k < e.count; ++k) {
            const int v = indices_[e.first + k];
            if (v < 0 || v >= nv) continue;
            PackedVertex& pv = vertices_[v];
            const float d = static_cast<float>(
                display_mesh::cartoonCoordinate({pv.nx, pv.ny, pv.nz}, normalMatrix, *light));
            pv.u = d;
            pv.v = d;
        }
    }
    return 1;
}

void PackedObjDB::sortElementsByDistance(const Vector3& eye, const Matrix4& world) {
    Matrix4 inverse = world;
    if (inverse.invert() != 0) {
        diagnosticPrint("sortElementsByDistance: singular world matrix, order kept\n");
        return;
    }
    const Vector3 local = Matrix4::transformPoint(inverse, eye);
    const int n = elements_.count();
    // The distances belong to this call, so orderings on several threads do not
    // disturb one another.
    DynArray<double> distance(n, DynArray<double>::kDefaultStep);
    for (const PackedElement& e : elements_) {
        double key = 0.0;
        if (e.count > 0 && display_mesh::runInside(e, indices_.count())) {
            float cx = 0.0f, cy = 0.0f, cz = 0.0f;
            for (int k = 0; k < e.count; ++k) {
                const Vector3 p = vertex(indices_[e.first + k]);
                cx += static_cast<float>(p.x);
                cy += static_cast<float>(p.y);
                cz += static_cast<float>(p.z);
            }
            const float inv = 1.0f / static_cast<float>(e.count);
            const Vector3 d = Vector3{cx * inv, cy * inv, cz * inv} - local;
            const double d2 = Vector3::dot(d, d);
            if (d2 > 0.0) key = std::sqrt(d2);
        }
        distance.append(key);
    }
    DynArray<int> order = display_mesh::identityOrder(n);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sort_compare::compareAscending(distance[b], distance[a]) < 0;
    });
    display_mesh::applyOrder(elements_, order);
}

void PackedObjDB::sortElementsByMaterial() {
    DynArray<int> order = display_mesh::identityOrder(elements_.count());
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return elements_[a].material < elements_[b].material; });
    display_mesh::applyOrder(elements_, order);
}

int PackedObjDB::compareElementCountMaterial(const PackedElement& a, const PackedElement& b) {
    // In 64 bits: a 32-bit key wrapped for counts of 32768 and more, sorting them
    // first.
    const int64_t ka = int64_t{a.count} * 65536 + a.kind;
    const int64_t kb = int64_t{b.count} * 65536 + b.kind;
    if (ka != kb) return ka > kb ? 1 : -1;
    if (a.material != b.material) return a.material > b.material ? 1 : -1;
    return 0;
}
