// The mesh-dependent operations of Object: ray-tracing preparation, picking along a segment and
// volume tests.

#include "objects/object_geometry.h"

#include <cmath>

#include "core/dyn_array.h"
#include "geometry/fan_triangles.h"
#include "geometry/packed_obj_db.h"
#include "geometry/ray_triangle.h"
#include "objects/box_volume.h"
#include "objects/object_ports.h"
#include "objects/ray_record.h"
#include "platform/heap_pages.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/ray_tree_builder.h"

namespace object_geometry_detail {

// Edges shorter than this (squared) take no part in the inside test.
constexpr double kMinEdgeSquared = 0.001;

// Splits the matrix into its transform parts and rebuilds a matrix from the rotation alone, so
// that a normal sent through it is neither moved nor scaled by the object's transform.
Matrix4 rotationOnly(const Matrix4& m) {
    const NodeTransform t = NodeTransform::fromMatrix(m, 0.0, 0.0, 0.0, "trs", "xyz");
    return t.rotationMatrix();
}

// Whether the segment a-b passes inside the convex polygon: every long enough edge sees the
// segment on the same side.
bool segmentPassesInside(const DynArray<Vector3>& points, const int* corners, int count,
                         const Vector3& a, const Vector3& b) {
    // Only the direction and one point of the line enter the test, so it answers for the endless
    // line through a and b. hitAlongRay limits the hit to the segment itself through its range
    // check on t.
    const Vector3 dir = b - a;
    bool anyNonNegative = false;
    bool anyNegative = false;
    for (int i = 0; i < count; ++i) {
        const Vector3& q = points[corners[i]];
        // The last corner is joined back to corner 0, which closes the polygon.
        const Vector3& p = points[corners[i + 1 == count ? 0 : i + 1]];
        const Vector3 edge = p - q;
        // The limit is on the squared length, so edges shorter than about 0.032 are passed over;
        // their direction says little and could flip the verdict.
        if (Vector3::dot(edge, edge) < kMinEdgeSquared) continue;
        // The sign of this triple product tells on which side of the edge the line passes. Moving
        // a along dir does not change it, because the cross product is perpendicular to dir.
        const double s = Vector3::dot(Vector3::cross(edge, dir), q - a);
        if (s >= 0.0) {
            anyNonNegative = true;
        } else {
            anyNegative = true;
        }
    }
    // Mixed signs mean the line passes outside. The winding of the polygon does not matter, since
    // all signs may be of either kind. When every edge was too short neither flag is set and the
    // polygon passes.
    return !(anyNonNegative && anyNegative);
}

// Barycentric weights of p in the triangle abc; a degenerate triangle weighs the first corner.
void barycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p,
                 double w[3]) {
    // Solves p - a = w1 * (b - a) + w2 * (c - a) through dot products. For a = (0,0,0), b =
    // (1,0,0), c = (0,1,0) and p = (0.25,0.5,0) the denominator is 1 and the weights come out as
    // 0.25, 0.25 and 0.5.
    const Vector3 v0 = b - a;
    const Vector3 v1 = c - a;
    const Vector3 v2 = p - a;
    const double d00 = Vector3::dot(v0, v0);
    const double d01 = Vector3::dot(v0, v1);
    const double d11 = Vector3::dot(v1, v1);
    const double d20 = Vector3::dot(v2, v0);
    const double d21 = Vector3::dot(v2, v1);
    const double denom = d00 * d11 - d01 * d01;
    // The denominator is the squared length of the cross product of the two edges, so it goes to
    // zero when the corners lie on one line or coincide.
    if (std::abs(denom) < 1e-30) {
        w[0] = 1.0;
        w[1] = 0.0;
        w[2] = 0.0;
        return;
    }
    w[1] = (d11 * d20 - d01 * d21) / denom;
    w[2] = (d00 * d21 - d01 * d20) / denom;
    // Taking the first weight as the remainder makes the three add up to 1.
    w[0] = 1.0 - w[1] - w[2];
}

}  // namespace object_geometry_detail

// Prepares the render mesh for ray tracing: refreshes the transforms, drops the old structure,
// lays out storage for world vertices and boxes, lets buildElementBoxes fill it, and then hands
// the object to the builder. Returns null when there is no render mesh or no builder is
// registered; in the latter case the boxes are still filled.
ObjectRayStructure* ObjectGeometry::buildRayStructure(Object& object, const Settings* settings) {
    // Comes first because buildElementBoxes reads the world matrix and rotation that this call
    // refreshes.
    object.updateRayTransforms();
    PackedObjDB* mesh = object.geometryAt(kQualityRender, nullptr);
    if (mesh == nullptr) return nullptr;
    // A reference to the object's own slot, so the assignments below change the object and not a
    // local copy.
    ObjectRayStructure*& structure = rayStructureOf(object);
    freeObjectRayStructure(structure);
    structure = nullptr;
    // Every world vertex and element box is written below: fresh storage is not cleared first
    // (a first render of a large mesh would otherwise write each of its pages twice).
    const int n = mesh->vertexCount();
    mesh->worldVertices().reserveForOverwrite(n);
    mesh->worldVertices().setCount(n);
    mesh->worldVertexReady().reserveForOverwrite(n);
    mesh->worldVertexReady().setCount(n);
    // The marks must all be zero here: a leftover 1 would make buildElementBoxes skip a vertex
    // whose world copy was never written.
    for (uint8_t& mark : mesh->worldVertexReady())
        mark = 0;
    DynArray<Box3>& boxes = elementBoxesOf(object);
    boxes.setCount(0);
    boxes.reserveForOverwrite(mesh->elementCount());
    // The advice is given before buildElementBoxes makes the first writes to these arrays, while
    // it can still affect how their pages are first backed.
    plat::adviseHugePagesWithin(mesh->worldVertices().data(),
                                sizeof(PackedVertex) * static_cast<size_t>(n));
    plat::adviseHugePagesWithin(boxes.data(), sizeof(Box3) * static_cast<size_t>(boxes.capacity()));
    buildElementBoxes(object);
    if (RayTreeBuilder* builder = rayTreeBuilder()) {
        structure = builder->buildObjectStructure(&object, settings);
    }
    return structure;
}

// Fills one world-space box per element of the render mesh in two passes, vertices first and
// elements second. It can run by itself: vertices already marked ready keep their world copy, and
// only the others are transformed.
void ObjectGeometry::buildElementBoxes(Object& object) {
    // The object's ray structure reads these boxes where they lie: it goes before they change.
    ObjectRayStructure*& structure = rayStructureOf(object);
    freeObjectRayStructure(structure);
    structure = nullptr;
    DynArray<Box3>& elementBoxes = elementBoxesOf(object);
    // Emptied before the mesh is looked up, so an object without a render mesh is left with no
    // boxes and rayHitsElement rejects every element of it.
    elementBoxes.setCount(0);
    PackedObjDB* mesh = object.geometryAt(kQualityRender, nullptr);
    if (mesh == nullptr) return;
    const int vertexCount = mesh->vertexCount();
    DynArray<PackedVertex>& world = mesh->worldVertices();
    DynArray<uint8_t>& ready = mesh->worldVertexReady();
    if (world.count() < vertexCount) world.setCount(vertexCount);
    // Only marks past the old count are cleared; the earlier ones still describe valid world
    // copies.
    if (ready.count() < vertexCount) {
        const int old = ready.count();
        ready.setCount(vertexCount);
        for (int i = old; i < vertexCount; ++i)
            ready[i] = 0;
    }
    // Elements share vertices, so every vertex is transformed first, each by one thread; the
    // element loop then only reads the world copy.
    const Matrix4 matrix = object.rayWorldMatrix();
    // Normals go through the rotation matrix and positions through the full one, since a
    // translation must not shift a direction.
    const Matrix4 rotation = object.rayWorldRotation();
    const DynArray<PackedVertex>& local = mesh->vertices();
    // A letter's few hundred vertices cost less than waking a thread team.
    constexpr int kParallelFrom = 4096;
#pragma omp parallel for schedule(static) if (vertexCount >= kParallelFrom)
    for (int i = 0; i < vertexCount; ++i) {
        if (ready[i] != 0) continue;
        const PackedVertex& v = local[i];
        const Vector3 p = Matrix4::transformPoint(matrix, {v.x, v.y, v.z});
        const Vector3 n = Matrix4::transformPoint(rotation, {v.nx, v.ny, v.nz});
        PackedVertex& w = world[i];
        // Copies the whole vertex first so that fields other than position and normal carry over,
        // then overwrites those six.
        w = v;
        w.x = static_cast<float>(p.x);
        w.y = static_cast<float>(p.y);
        w.z = static_cast<float>(p.z);
        w.nx = static_cast<float>(n.x);
        w.ny = static_cast<float>(n.y);
        w.nz = static_cast<float>(n.z);
        ready[i] = 1;
    }

    const int elementCount = mesh->elementCount();
    // The count is set before the loop so that each thread writes only its own slot and the array
    // never grows while shared.
    elementBoxes.setCount(elementCount);
    const DynArray<int32_t>& indexList = mesh->indexList();
    // Shared out in runs of a thousand elements: a run of ten cost a call into the thread team
    // for every ten boxes, on a single thread too.
#pragma omp parallel for schedule(dynamic, 1024) if (elementCount >= kParallelFrom)
    for (int e = 0; e < elementCount; ++e) {
        Box3 box;
        const PackedElement* record = mesh->elementRecord(e);
        // The sum is formed in 64 bits because a first index near the 32-bit limit would wrap and
        // slip past the comparison. A record that fails the check leaves the box as constructed,
        // which keeps element numbers and box numbers in step.
        if (record != nullptr && record->first >= 0 && record->count != 0xFFFF &&
            int64_t{record->first} + record->count <= indexList.count()) {
            for (int k = 0; k < record->count; ++k) {
                const int index = indexList[record->first + k];
                // A bad index drops just that corner; the others still shape the box.
                if (index < 0 || index >= vertexCount) continue;
                const PackedVertex& w = world[index];
                box.include({w.x, w.y, w.z});
            }
        }
        elementBoxes[e] = box;
    }
}

// Releases what buildRayStructure made. With the ready marks emptied, the next buildElementBoxes
// transforms every vertex again and does not reuse positions from an older transform.
void ObjectGeometry::dropRayStructure(Object& object) {
    ObjectRayStructure*& structure = rayStructureOf(object);
    if (structure != nullptr) {
        freeObjectRayStructure(structure);
        PackedObjDB* mesh = object.geometryAt(kQualityRender, nullptr);
        if (mesh != nullptr) {
            mesh->worldVertices().setCount(0);
            mesh->worldVertexReady().setCount(0);
            mesh->clearElementTriangles();
        }
    }
    structure = nullptr;
    // Done whether or not a structure existed, since buildElementBoxes can fill the boxes without
    // one.
    elementBoxesOf(object).setCount(0);
}

// Finds the nearest element that the segment crosses, with t running from 0 at segment[0] to 1 at
// segment[1]. On entry tInOut is the limit to beat and on a hit it holds the new t, so a caller
// can pass it from object to object. Texture coordinate and normal are filled only when a hit
// point is asked for as well.
bool ObjectGeometry::hitAlongRay(Object& object, const Vector3 segment[2], int& elementOut,
                                 double& tInOut, Vector3* hitPointOut, Vector3* texCoordOut,
                                 Vector3* normalOut, bool segmentIsLocal, bool usePreview2D) {
    using namespace object_geometry_detail;
    elementOut = -1;
    // The test runs in object space, which spares transforming the mesh. A matrix transform keeps
    // proportions along a line, so the t found here also holds for the caller's segment.
    const Matrix4 toLocal =
        segmentIsLocal ? Matrix4::identity() : Matrix4::inverseOf(object.worldMatrix());
    const Vector3 a = Matrix4::transformPoint(toLocal, segment[0]);
    const Vector3 b = Matrix4::transformPoint(toLocal, segment[1]);
    const int quality = usePreview2D ? kQualityPreview2D : kQualityPreview;

    Box3 bounds;
    object.localBounds(bounds, quality);
    // The cheap bounds test comes before the mesh is fetched.
    if (!segmentHitsBox(bounds, a, b)) return false;
    if (isNullObject(&object)) return false;
    const PackedObjDB* mesh = object.geometryAt(quality, nullptr);
    if (mesh == nullptr || mesh->elementCount() == 0) return false;

    const int vertexCount = mesh->vertexCount();
    DynArray<int> indices(0, 64);
    DynArray<Vector3> points(0, 64);
    DynArray<int> corners(0, 64);
    int hitCorners[3] = {0, 0, 0};
    double hitT = 0.0;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        indices.setCount(0);
        mesh->elementVertexIndices(e, kind, material, indices);
        const int n = indices.count();
        // Fewer than three corners span no plane.
        if (n < 3) continue;
        points.setCount(0);
        Box3 box;
        bool valid = true;
        for (int index : indices) {
            if (index < 0 || index >= vertexCount) valid = false;
            const Vector3 p = mesh->vertex(index);
            points.append(p);
            box.include(p);
        }
        if (!valid || !segmentHitsBox(box, a, b)) continue;

        // Whole polygons when no hit point is wanted, else fan triangles.
        const int pieces = hitPointOut == nullptr ? 1 : n - 2;
        // A five-cornered element yields three triangles: (0,1,2), (0,2,3) and (0,3,4). The split
        // gives hitCorners exactly three vertices to interpolate between.
        for (int j = 0; j < pieces; ++j) {
            corners.setCount(0);
            if (hitPointOut == nullptr) {
                for (int k = 0; k < n; ++k)
                    corners.append(k);
            } else {
                corners.append(0);
                corners.append(j + 1);
                corners.append(j + 2);
            }
            if (!segmentPassesInside(points, corners.data(), corners.count(), a, b)) continue;
            DynArray<int> planeIndices(corners.count(), 10);
            // The corners are positions within this element; the plane function takes vertex
            // numbers of the mesh.
            for (int k : corners)
                planeIndices.append(indices[k]);
            const Plane plane =
                PackedObjDB::planeOfPolygon(*mesh, planeIndices.data(), planeIndices.count());
            // Written as a negated comparison so that a NaN normal is rejected along with a zero
            // one.
            if (!(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c > 0.0)) continue;
            // These are the distances of both ends from the plane, scaled alike by the normal's
            // length. With da = 2 and db = -6, t is 2 / 8 = 0.25.
            const double da = plane.a * a.x + plane.b * a.y + plane.c * a.z + plane.d;
            const double db = plane.a * b.x + plane.b * b.y + plane.c * b.z + plane.d;
            // Equal distances mean the segment runs parallel to the plane, and the division below
            // would be by zero.
            if (da == db) continue;
            const double t = da / (da - db);
            // The last test is strict, so of two elements at the same t the earlier one stays, and
            // a NaN t is refused.
            if (t < 0.0 || t > 1.0 || !(t < tInOut)) continue;
            elementOut = e;
            tInOut = t;
            hitT = t;
            if (hitPointOut != nullptr) {
                // Mesh vertex numbers are kept because indices and corners are refilled for the
                // next element.
                hitCorners[0] = indices[corners[0]];
                hitCorners[1] = indices[corners[1]];
                hitCorners[2] = indices[corners[2]];
            }
        }
    }
    if (elementOut < 0) return false;

    if (hitPointOut != nullptr) {
        *hitPointOut = segment[0] + (segment[1] - segment[0]) * hitT;
        // Weights in object space, where the corners and the local hit point agree whichever
        // space the caller's segment was in.
        const Vector3 local = a + (b - a) * hitT;
        double w[3];
        barycentric(mesh->vertex(hitCorners[0]), mesh->vertex(hitCorners[1]),
                    mesh->vertex(hitCorners[2]), local, w);
        if (texCoordOut != nullptr) {
            Vector3 uv;
            for (int k = 0; k < 3; ++k)
                uv = uv + mesh->texCoord(hitCorners[k]) * w[k];
            *texCoordOut = Vector3{uv.x, uv.y, 0.0};
        }
        // The blended normal is turned into world space by rotation alone and is not brought back
        // to unit length here.
        if (normalOut != nullptr) {
            Vector3 normal;
            for (int k = 0; k < 3; ++k)
                normal = normal + mesh->normal(hitCorners[k]) * w[k];
            *normalOut = Matrix4::transformPoint(rotationOnly(object.worldMatrix()), normal);
        }
    }
    return true;
}

bool ObjectGeometry::touchesVolume(Object& object, const Vector3 corners[8], bool cornersAreLocal) {
    // A volume whose corners span all three axes holds nothing outside their box: an object whose
    // kept box lies apart from it is left before its matrix is inverted or its mesh read. A flat
    // volume's planes are degenerate, so it takes the full test.
    Box3 reach;
    for (int i = 0; i < 8; ++i)
        reach.include(corners[i]);
    if (reach.xMax > reach.xMin && reach.yMax > reach.yMin && reach.zMax > reach.zMin &&
        object.boxMissesBounds(reach, cornersAreLocal, kQualityPreview)) {
        return false;
    }
    // Moving the eight corners into object space lets the mesh be tested as it is stored.
    const Matrix4 toLocal =
        cornersAreLocal ? Matrix4::identity() : Matrix4::inverseOf(object.worldMatrix());
    BoxVolume volume;
    for (int i = 0; i < 8; ++i)
        volume.corners[i] = Matrix4::transformPoint(toLocal, corners[i]);
    // Runs after all eight corners are in object space, as the planes are derived from them.
    volume.computePlanes();
    return volume.touchesGeometry(object.geometryAt(kQualityPreview, nullptr));
}

// The static instance is created on the first call and lives until the program ends, so the
// registered pointer stays valid.
void registerObjectGeometry() {
    static ObjectGeometry geometry;
    setObjectGeometryServices(&geometry);
}

// Gathers the mesh and gradient arrays once, so that rayHitsElement can be called for many
// elements without looking up ports. The result holds plain pointers into the object's data and
// must not outlive it.
ElementSurfaceSource elementSurfaceSourceOf(Object* object) {
    ElementSurfaceSource source;
    if (object == nullptr) return source;
    source.mesh = object->geometryAt(kQualityRender, nullptr);
    // The stored Gradients output only: the hits read it on worker threads, where no port may
    // compute.
    if (const auto* gradients =
            dynamic_cast<Object::GradientsPort*>(object->findPort("RenderGradients"))) {
        // A missing port or one of another type makes the cast give null, and the gradient
        // pointers then stay as constructed.
        source.uGradients = &gradients->uGradients();
        source.vGradients = &gradients->vGradients();
    }
    return source;
}

// Tests one ray against one element and fills the ray record on a hit. It does not compare with a
// t already in the ray, so a caller looking for the nearest hit has to pass its limit in tMax.
bool rayHitsElement(Object* object, const ElementSurfaceSource& source, int element, RayRecord& ray,
                    const double* tMax) {
    if (object == nullptr) return false;
    const DynArray<Box3>& boxes = object->elementBoxes();
    if (element < 0 || element >= boxes.count()) return false;
    // The box test follows the ray for 100000 times its direction vector; a box wholly beyond that
    // is not hit.
    if (!segmentHitsBox(boxes[element], ray.origin, ray.origin + ray.direction * 100000.0)) {
        return false;
    }
    const PackedObjDB* mesh = source.mesh;
    if (mesh == nullptr) return false;
    const float o[3] = {static_cast<float>(ray.origin.x), static_cast<float>(ray.origin.y),
                        static_cast<float>(ray.origin.z)};
    const float d[3] = {static_cast<float>(ray.direction.x), static_cast<float>(ray.direction.y),
                        static_cast<float>(ray.direction.z)};
    bool hit = false;
    // Moller-Trumbore in floats on the world copy; the first triangle with a hit decides for the
    // element.
    forEachFanTriangle(*mesh, element, [&](const FanTriangle& tri) {
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!rayMeetsTriangle(o, d, tri.a, tri.e1, tri.e2, t, u, v)) return false;
        // Returning true ends the walk over the fan while hit is still false, so a crossing beyond
        // the limit counts as a miss for the whole element. Limits of 1000000 and more are not
        // applied.
        if (tMax != nullptr && *tMax < 1000000.0 && static_cast<double>(t) > *tMax) return true;
        hit = true;
        ray.t = t;
        ray.object = object;
        ray.element = element;
        // An occlusion ray needs only the fact of the hit, so the surface data below is skipped
        // and those fields keep their old values.
        if (ray.occlusionOnly != 0) return true;
        const int32_t* corners = tri.corners;
        ray.hitPoint = ray.origin + ray.direction * static_cast<double>(t);
        // Here u and v weigh the second and third corner: u = 0.25 and v = 0.5 leave 0.25 for the
        // first.
        const double w[3] = {1.0 - u - v, u, v};
        const PackedVertex* packed[3] = {&mesh->vertices()[corners[0]],
                                         &mesh->vertices()[corners[1]],
                                         &mesh->vertices()[corners[2]]};
        Vector3 uv;
        Vector3 normal;
        for (int i = 0; i < 3; ++i) {
            uv = uv + Vector3{packed[i]->u, packed[i]->v, 0.0} * w[i];
            // Normals come from the world copy, while texture coordinates are read from the stored
            // vertices. The sum is not normalized.
            normal = normal + Vector3{tri.world[i]->nx, tri.world[i]->ny, tri.world[i]->nz} * w[i];
        }
        ray.texCoord = uv;
        ray.normal = normal;
        // Cleared first so that a reused ray record does not keep the gradients of an earlier hit.
        ray.uGradient = Vector3{};
        ray.vGradient = Vector3{};
        if (source.uGradients != nullptr && source.vGradients != nullptr) {
            const DynArray<Vector3f>& gu = *source.uGradients;
            const DynArray<Vector3f>& gv = *source.vGradients;
            Vector3 su;
            Vector3 sv;
            bool covered = true;
            for (int i = 0; i < 3; ++i) {
                // The gradient arrays may be shorter than the vertex list; one uncovered corner
                // leaves both gradients zero, as a partial sum would point the wrong way.
                if (corners[i] >= gu.count() || corners[i] >= gv.count()) {
                    covered = false;
                    break;
                }
                su = su + Vector3{gu[corners[i]].x, gu[corners[i]].y, gu[corners[i]].z} * w[i];
                sv = sv + Vector3{gv[corners[i]].x, gv[corners[i]].y, gv[corners[i]].z} * w[i];
            }
            if (covered) {
                ray.uGradient = su.normalized();
                ray.vGradient = sv.normalized();
            }
        }
        const DynArray<double>& values = mesh->vertexValues();
        // The value stays -1 unless all three corners have an entry.
        ray.vertexValue = -1.0;
        if (corners[0] < values.count() && corners[1] < values.count() &&
            corners[2] < values.count()) {
            ray.vertexValue =
                values[corners[0]] * w[0] + values[corners[1]] * w[1] + values[corners[2]] * w[2];
        }
        // A normal at right angles to the ray still counts as front facing.
        ray.frontFacing = Vector3::dot(normal, ray.direction) <= 0.0;
        return true;
    });
    return hit;
}
