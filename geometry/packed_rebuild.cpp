/*
 * Fills a packed mesh store from an ObjDB or from another packed store, and breaks its polygons
 * into triangles. Each element is a record naming a run (first, count) in one shared index list,
 * whose entries point into one shared vertex list. Conversion welds corners as it goes, while
 * merging copies vertices and shifts indices. Fan splitting rewrites the records themselves;
 * building ray triangles leaves records and indices alone and splits fans as it reads, so neither
 * has to run before the other.
 */
#include "geometry/packed_obj_db.h"

#include <algorithm>
#include <cstdio>

#include "core/matrix4.h"
#include "geometry/diagnostic_print.h"
#include "geometry/obj_db.h"
#include "geometry/plane.h"
#include "geometry/weld_table.h"

namespace packed_rebuild {

// Normal part of the Newell plane of the element's positions; zero when it has none.
Vector3 planeNormalOf(const ObjDB& source, const int* positions, int count) {
    if (positions == nullptr || count < 3) return {};
    DynArray<Vector3> points(count, DynArray<Vector3>::kDefaultStep);
    for (int k = 0; k < count; ++k)
        points.append(source.vertex(positions[k]));
    Plane plane;
    // The result can be ignored: on failure the plane is all zero, which gives the zero normal
    // wanted here.
    planeOfPoints(plane, points);
    return {plane.a, plane.b, plane.c};
}

// A record edited by hand may name indices past the list's end.
bool runInside(const PackedElement& e, int indexCount) {
    // Widened to 64 bits so that a large first plus count cannot overflow and pass as a small sum.
    return e.first >= 0 && int64_t{e.first} + e.count <= indexCount;
}

float toFloat(double d) {
    return static_cast<float>(d);
}

}  // namespace packed_rebuild

// Replaces whatever the store held. The result is 0 even when elements were skipped, and after a
// skip the packed element numbers run behind the source's.
int PackedObjDB::buildFromObjDB(const ObjDB& source) {
    clear();
    WeldTable weld;
    weld.reserve(source.vertexCount());
    const int n = source.elementCount();
    for (int i = 0; i < n; ++i) {
        int kind = 0;
        int material = -1;
        int count = 0;
        int texCoordCount = 0;
        int normalCount = 0;
        int tag = -1;
        const int* positions = nullptr;
        const int* texCoords = nullptr;
        const int* normals = nullptr;
        source.elementLists(i, kind, material, count, positions, texCoordCount, texCoords,
                            normalCount, normals, &tag);
        // A count the record cannot hold would leave it naming only part of its run, and a kind
        // it cannot hold would read back as another kind.
        if (kind < 0 || kind > kMaxElementKind || count < 0 || count > kMaxElementCount ||
            (count > 0 && positions == nullptr)) {
            diagnosticPrint("buildFromObjDB: element %d of %d vertices skipped\n", i, count);
            continue;
        }
        PackedElement e;
        e.kind = static_cast<uint8_t>(kind);
        e.count = static_cast<uint16_t>(count);
        // Must be read before the corners are appended: the loop below adds exactly count indices,
        // starting here.
        e.first = indices_.count();
        e.material = static_cast<int16_t>(material);
        e.secondMaterial = e.material;
        e.tag = tag;
        elements_.append(e);

        // A list of another length is treated as absent, since it is read with the position's k: 3
        // normals for 4 positions would be read past their end.
        const bool hasNormals = normals != nullptr && normalCount == count;
        const bool hasTexCoords = texCoords != nullptr && texCoordCount == count;
        // Without its own normals every corner takes the face's.
        const Vector3 faceNormal =
            hasNormals ? Vector3{} : packed_rebuild::planeNormalOf(source, positions, count);
        for (int k = 0; k < count; ++k) {
            const Vector3 p = source.vertex(positions[k]);
            const Vector3 nrm = hasNormals ? source.normal(normals[k]) : faceNormal;
            const Vector3 t = hasTexCoords ? source.texCoord(texCoords[k]) : Vector3{};
            indices_.append(
                weld.addWeldedVertex(*this, p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, t.x, t.y, t.z));
        }
    }
    weld.resetWeld(*this);
    return 0;
}

void PackedObjDB::appendMesh(const PackedObjDB& other) {
    // Counts taken up front, so that appending a store to itself adds each item once.
    const int base = vertices_.count();
    const int otherVertices = other.vertexCount();
    const int otherElements = other.elementCount();
    for (int i = 0; i < otherVertices; ++i)
        vertices_.append(other.vertices_[i]);
    DynArray<int> run;
    for (int i = 0; i < otherElements; ++i) {
        int kind = 0;
        int material = -1;
        int tag = -1;
        run.setCount(0);
        other.elementVertexIndices(i, kind, material, run, &tag);
        // Runs too short to make a polygon are dropped, though their vertices have been copied
        // already.
        if (run.count() <= 2) continue;
        for (int& index : run)
            index += base;
        appendElement(kind, material, run.count(), run.data(), tag);
    }
}

void PackedObjDB::triangulateFans() {
    // Fixed before the loop, so the triangles appended below are not visited themselves.
    const int n = elements_.count();
    for (int i = 0; i < n; ++i) {
        const int count = elements_[i].count;
        if (count <= 3 || !packed_rebuild::runInside(elements_[i], indices_.count())) continue;
        // The record keeps its first three indices as the first triangle. The rest of the run
        // stays in the index list, where the loop still reads it through first.
        elements_[i].count = 3;
        // For 5 corners, k = 1 and 2 give (0, 2, 3) and (0, 3, 4), beside the (0, 1, 2) left in
        // place.
        for (int k = 1; k <= count - 3; ++k) {
            // Appending moves both arrays, so the record and its run are read afresh each time.
            const PackedElement& e = elements_[i];
            const int32_t a = indices_[e.first];
            const int32_t b = indices_[e.first + k + 1];
            const int32_t c = indices_[e.first + k + 2];
            PackedElement t;
            t.kind = e.kind;
            t.count = 3;
            t.material = e.material;
            t.secondMaterial = e.material;
            t.tag = e.tag;
            t.first = indices_.count();
            indices_.append(a);
            indices_.append(b);
            indices_.append(c);
            elements_.append(t);
        }
    }
}

void PackedObjDB::buildRayTriangles(const Matrix4& world, const Matrix4& normalMatrix) {
    triangles_ = DynArray<RayTriangle>(0, std::max(1, 2 * elements_.count()));
    // The ray tracer sizes these; a short array would otherwise be written past its end.
    const int nv = vertices_.count();
    if (worldVertices_.count() < nv) worldVertices_.setCount(nv);
    if (worldVertexReady_.count() < nv) {
        const int had = worldVertexReady_.count();
        worldVertexReady_.setCount(nv);
        // Only the new tail is cleared: growing from 6 to 10 zeroes flags 6 to 9, and vertices
        // already marked ready stay so.
        std::fill(worldVertexReady_.begin() + had, worldVertexReady_.end(), uint8_t{0});
    }
    // Transforms a vertex on first use, so corners shared by triangles are worked out once. Flags
    // are not reset here: a vertex marked before this call keeps its earlier world values whatever
    // matrices are passed, so flags must be cleared elsewhere when these change. Normals are not
    // rescaled to unit length, and u and v are left untouched.
    const auto place = [&](int v) {
        if (worldVertexReady_[v] != 0) return;
        const Vector3 p = Matrix4::transformPoint(world, vertex(v));
        const Vector3 nrm = Matrix4::transformPoint(normalMatrix, normal(v));
        PackedVertex& w = worldVertices_[v];
        w.x = packed_rebuild::toFloat(p.x);
        w.y = packed_rebuild::toFloat(p.y);
        w.z = packed_rebuild::toFloat(p.z);
        w.nx = packed_rebuild::toFloat(nrm.x);
        w.ny = packed_rebuild::toFloat(nrm.y);
        w.nz = packed_rebuild::toFloat(nrm.z);
        worldVertexReady_[v] = 1;
    };
    const int n = elements_.count();
    for (int i = 0; i < n; ++i) {
        const PackedElement& e = elements_[i];
        if (e.count < 3 || !packed_rebuild::runInside(e, indices_.count())) continue;
        const int32_t* run = indices_.data() + e.first;
        // Gives count - 2 triangles around corner 0: a quad yields (0, 1, 2) and (0, 2, 3).
        for (int k = 0; k + 3 <= e.count; ++k) {
            const int32_t corners[3] = {run[0], run[k + 1], run[k + 2]};
            // Checked before place, which uses the index unchecked on the world arrays. Only the
            // triangle with the bad corner is lost; the rest of the fan is still built.
            if (std::any_of(corners, corners + 3, [nv](int32_t v) { return v < 0 || v >= nv; })) {
                diagnosticPrint("buildRayTriangles: element %d names a missing vertex\n", i);
                continue;
            }
            RayTriangle t;
            for (int c = 0; c < 3; ++c) {
                place(corners[c]);
                t.vertices[c] = corners[c];
            }
            // The triangles of one fan share this number, which leads back to the element's
            // record.
            t.element = i;
            triangles_.append(t);
        }
    }
}
