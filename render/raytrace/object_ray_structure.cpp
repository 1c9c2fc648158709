#include "render/raytrace/object_ray_structure.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <vector>

#include "geometry/fan_triangles.h"
#include "geometry/packed_obj_db.h"
#include "scene/object.h"

namespace {
// Meshes of at least this many elements prepare their triangles on every thread.
constexpr int kParallelElements = 65536;
}  // namespace

bool ObjectRayStructure::prepare() {
    const PackedObjDB* mesh = object_->geometryAt(kQualityRender, nullptr);
    if (mesh == nullptr) return false;
    const int elements = mesh->elementCount();
    const DynArray<Box3>& boxes = object_->elementBoxes();
    if (elements <= 0 || boxes.count() < elements) return false;
    mesh_ = mesh;
    boxes_ = {boxes.data(), static_cast<size_t>(elements)};
    takeSurfaceSource();
    // Large meshes count their fan triangles on every thread. Meshes of triangles find an
    // element's triangle at its own index and keep no list of where each element's triangles start.
    const bool parallel = elements >= kParallelElements;
    first_.clear();
    bool single = true;
#pragma omp parallel for schedule(static) if (parallel) reduction(&& : single)
    for (int e = 0; e < elements; ++e) {
        int32_t count = 0;
        if (single) {
            forEachFanTriangle(*mesh, e, [&count](const FanTriangle&) {
                ++count;
                return false;
            });
        }
        single = single && count == 1;
    }
    single_ = single;
    if (single_) return true;
    first_.resize(static_cast<size_t>(elements) + 1);
    first_[0] = 0;
#pragma omp parallel for schedule(static) if (parallel)
    for (int e = 0; e < elements; ++e) {
        int32_t count = 0;
        forEachFanTriangle(*mesh, e, [&count](const FanTriangle&) {
            ++count;
            return false;
        });
        first_[static_cast<size_t>(e) + 1] = count;
    }
    for (size_t e = 1; e < first_.size(); ++e)
        first_[e] += first_[e - 1];
    return true;
}

void ObjectRayStructure::takeSurfaceSource() {
    surface_ = elementSurfaceSourceOf(object_);
}

void ObjectRayStructure::writeTriangles(const void* context, int32_t e, Triangle* out) {
    const auto* self = static_cast<const ObjectRayStructure*>(context);
    // Coordinate by coordinate: copies of the three-float arrays read them back across the
    // stores that had just written them, which the processor cannot forward.
    forEachFanTriangle(*self->mesh_, e, [&out](const FanTriangle& tri) {
        Triangle& to = *out++;
        for (int c = 0; c < 3; ++c) {
            to.a[c] = tri.a[c];
            to.e1[c] = tri.e1[c];
            to.e2[c] = tri.e2[c];
        }
        return false;
    });
}

bool ObjectRayStructure::buildWalk() {
    // The boxes' bounds, chunk by chunk (on every thread for a large mesh), the chunks' bounds
    // then merged in order: as one pass over the boxes, a NaN is passed over and of equal values
    // the first is kept, so the bounds are the same bits.
    constexpr size_t kBoundsChunk = 16384;
    const size_t chunks = (boxes_.size() + kBoundsChunk - 1) / kBoundsChunk;
    std::vector<KdBox> parts(chunks);
#pragma omp parallel for schedule(static) if (boxes_.size() >= size_t{kParallelElements})
    for (size_t c = 0; c < chunks; ++c) {
        KdBox part;
        for (int a = 0; a < 3; ++a) {
            part.min[a] = DBL_MAX;
            part.max[a] = -DBL_MAX;
        }
        const size_t stop = std::min(boxes_.size(), (c + 1) * kBoundsChunk);
        for (size_t i = c * kBoundsChunk; i < stop; ++i) {
            const KdBox k = kdBoxOf(boxes_[i]);
            for (int a = 0; a < 3; ++a) {
                part.min[a] = std::min(part.min[a], k.min[a]);
                part.max[a] = std::max(part.max[a], k.max[a]);
            }
        }
        parts[c] = part;
    }
    for (int a = 0; a < 3; ++a) {
        bounds_.min[a] = DBL_MAX;
        bounds_.max[a] = -DBL_MAX;
    }
    for (const KdBox& part : parts) {
        for (int a = 0; a < 3; ++a) {
            bounds_.min[a] = std::min(bounds_.min[a], part.min[a]);
            bounds_.max[a] = std::max(bounds_.max[a], part.max[a]);
        }
    }
    const KdBox& b = bounds_;
    worldBox_ = {b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]};
    try {
        hierarchy_.build(boxes_, first_, this, writeTriangles);
        return true;
    } catch (const std::bad_alloc&) {
    }
    // The kd-tree tests the elements from a list of all their triangles.
    const int elements = elementCount();
    try {
        triangles_.resize(single_ ? static_cast<size_t>(elements)
                                  : static_cast<size_t>(first_.back()));
    } catch (const std::bad_alloc&) {
        return false;
    }
#pragma omp parallel for schedule(static) if (elements >= kParallelElements)
    for (int e = 0; e < elements; ++e)
        writeTriangles(this, e, triangles_.data() + (single_ ? e : first_[static_cast<size_t>(e)]));
    setObjects(this, nullptr, 0);
    return build(elementCount(), elementExtent, elementClip);
}

void ObjectRayStructure::elementExtent(void* context, int item, KdBox& out) {
    out = kdBoxOf(static_cast<ObjectRayStructure*>(context)->elementBox(item));
}
bool ObjectRayStructure::elementClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipKdBoxes(kdBoxOf(static_cast<ObjectRayStructure*>(context)->elementBox(item)), child,
                       out);
}
