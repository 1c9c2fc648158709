/*
 * Turns a point and its normal into one openness factor by casting a fixed set of directions
 * through the scene and averaging how far each ray gets. The direction sets are built once and
 * shared read-only, which lets the per-vertex pass call the point routine from many threads at
 * once. That pass resolves each vertex to world space, calls the point routine and stores the
 * result in the mesh's value array.
 */
#include "render/raytrace/ambient_occlusion.h"

#include <cmath>

#include "core/dyn_array.h"
#include "core/global_settings.h"
#include "core/matrix4.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_ray.h"
#include "render/raytrace/ray_caster.h"
#include "scene/light.h"
#include "scene/object.h"

struct AmbientDirectionTables {
    static constexpr int kSizes[6] = {4, 16, 36, 64, 144, 256};
    DynArray<Vector3> tables[6];

    AmbientDirectionTables() {
        for (int i = 0; i < 6; ++i) {
            concentricDiscSamples(tables[i], kSizes[i], true, 0.0);
            // The sampler's hemisphere points are not all of unit length; the rays need unit
            // directions for their distances.
            for (Vector3& d : tables[i])
                d = d.normalized();
        }
    }
};

namespace {

// The indices follow the order of kSizes, so the two must change together. A count of 100 has no
// table of its own and lands on index 1, the 16 directions.
int ambientTableIndex(int rayCount) {
    switch (rayCount) {
        case 4:
            return 0;
        case 36:
            return 2;
        case 64:
            return 3;
        case 144:
            return 4;
        case 256:
            return 5;
        default:
            return 1;
    }
}

}  // namespace

const AmbientDirectionTables& ambientDirectionTables() {
    // One-time initialisation: safe from any thread.
    static const AmbientDirectionTables tables;
    return tables;
}

int ambientDirectionCount(int rayCount) {
    return ambientDirectionTables().tables[ambientTableIndex(rayCount)].count();
}

const Vector3* ambientDirections(int rayCount) {
    return ambientDirectionTables().tables[ambientTableIndex(rayCount)].data();
}

double ambientOcclusionFactor(int rayCount, double maxDistance, Object* object,
                              const Vector3& point, const Vector3& normal, int element,
                              bool* flagOut) {
    if (!RenderShadows) return 1.0;
    if (flagOut != nullptr) *flagOut = false;
    const int count = ambientDirectionCount(rayCount);
    const Vector3* directions = ambientDirections(rayCount);
    if (object == nullptr) return 0.0;
    if (count <= 0) return 1.0;
    const double weight = 1.0 / count;

    const Vector3 up{0.0, 1.0, 0.0};
    const double alongUp = Vector3::dot(normal, up);
    int orientation = 0;  // 0 rotate, 1 as stored, -1 negated
    // A normal along the y axis leaves no unique rotation axis between it and up, so both cases
    // bypass the matrix: +y uses the table as stored, -y negates it.
    if (std::abs(alongUp - 1.0) < 1e-5) {
        orientation = 1;
    } else if (std::abs(alongUp + 1.0) < 1e-5) {
        orientation = -1;
    }
    const Matrix4 rotation =
        orientation == 0 ? Matrix4::rotationBetween(up, normal) : Matrix4::identity();

    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        Vector3 d = directions[i];
        if (orientation == -1) {
            d = d * -1.0;
        } else if (orientation == 0) {
            d = Matrix4::transformPoint(rotation, d);
        }
        double contribution = 1.0;
        // Directions level with or below the surface cast no ray and keep their contribution of 1.
        if (Vector3::dot(normal, d) > 0.0) {
            Ray ray;
            ray.depth = 0;
            ray.active = 1;
            ray.surfaceless = 1;
            ray.extra = 0;
            // Starting slightly along the ray keeps it from meeting the surface it leaves; t is
            // then measured from this shifted origin.
            ray.origin = point + d * 0.01;
            ray.direction = d;
            if (castSceneRay(ray, object->scene(), maxDistance)) {
                const bool self =
                    ray.hitObject == object && element >= 0 && ray.hitElement == element;
                if (!self && ray.t < maxDistance) contribution = ray.t / maxDistance;
            }
        }
        sum += contribution;
    }
    const double mean = weight * sum;
    // With 4 rays, maxDistance 10 and one hit at t = 2.5, the sum is 3.25, the mean 0.8125 and the
    // result about 0.66: squaring deepens partial occlusion while 0 and 1 stay put.
    return mean * mean;
}

void computeVertexAmbient(Object* object, bool on, int rayCount, double maxDistance) {
    if (object == nullptr) return;
    PackedObjDB* mesh = object->geometryAt(kQualityRender, nullptr);
    if (mesh == nullptr || mesh->vertexCount() == 0) return;
    DynArray<double>& values = mesh->vertexValues();
    if (!on) {
        values.setCount(0);
        return;
    }
    // Builds the tables before the threads start, so none of them waits on the initialisation
    // inside the loop.
    ambientDirectionTables();
    const int n = mesh->vertexCount();
    // Vertices in world space: the ray tree's world copy when it is complete, else the local
    // vertices through the ray-tracing matrices.
    const DynArray<PackedVertex>& world = mesh->worldVertices();
    const bool haveWorld = world.count() >= n;
    const DynArray<PackedVertex>& local = mesh->vertices();
    const Matrix4 matrix = object->rayWorldMatrix();
    const Matrix4 rotation = object->rayWorldRotation();
    // Sized before the pointer is taken, since resizing can move the storage; each iteration then
    // writes only its own slot and needs no lock.
    values.setCount(n);
    double* out = values.data();
#pragma omp parallel for schedule(dynamic, 10)
    for (int i = 0; i < n; ++i) {
        Vector3 position;
        Vector3 normal;
        if (haveWorld) {
            const PackedVertex& v = world[i];
            position = {v.x, v.y, v.z};
            normal = {v.nx, v.ny, v.nz};
        } else {
            const PackedVertex& v = local[i];
            position = Matrix4::transformPoint(matrix, {v.x, v.y, v.z});
            // The normal is a direction, so it takes the rotation matrix instead of the one that
            // places positions, whose translation would skew it.
            normal = Matrix4::transformPoint(rotation, {v.nx, v.ny, v.nz});
        }
        // A vertex belongs to no single element, hence -1: hits on the object's own faces count as
        // occluders too.
        out[i] = ambientOcclusionFactor(rayCount, maxDistance, object, position, normal, -1);
    }
}
