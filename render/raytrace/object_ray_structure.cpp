#include "render/raytrace/object_ray_structure.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

#include "geometry/fan_triangles.h"
#include "geometry/packed_obj_db.h"
#include "scene/object.h"

bool ObjectRayStructure::prepare() {
    const PackedObjDB* mesh = object_->geometryAt(kQualityRender, nullptr);
    if (mesh == nullptr) return false;
    const int elements = mesh->elementCount();
    const DynArray<Box3>& boxes = object_->elementBoxes();
    if (elements <= 0 || boxes.count() < elements) return false;
    boxes_.assign(boxes.data(), boxes.data() + elements);
    first_.assign(static_cast<size_t>(elements) + 1, 0);
    triangles_.clear();
    triangles_.reserve(static_cast<size_t>(elements));
    for (int e = 0; e < elements; ++e) {
        first_[static_cast<size_t>(e)] = static_cast<int32_t>(triangles_.size());
        forEachFanTriangle(*mesh, e, [&](const FanTriangle& tri) {
            Triangle t;
            std::memcpy(t.a, tri.a, sizeof t.a);
            std::memcpy(t.e1, tri.e1, sizeof t.e1);
            std::memcpy(t.e2, tri.e2, sizeof t.e2);
            triangles_.push_back(t);
            return false;
        });
    }
    first_[static_cast<size_t>(elements)] = static_cast<int32_t>(triangles_.size());
    // Meshes of triangles find an element's triangle at its own index.
    single_ = triangles_.size() == static_cast<size_t>(elements);
    for (int e = 0; single_ && e < elements; ++e)
        single_ = first_[static_cast<size_t>(e)] == e;
    return true;
}

bool ObjectRayStructure::buildWalk() {
    for (int a = 0; a < 3; ++a) {
        bounds_.min[a] = DBL_MAX;
        bounds_.max[a] = -DBL_MAX;
    }
    for (const Box3& b : boxes_) {
        const KdBox k = kdBoxOf(b);
        for (int a = 0; a < 3; ++a) {
            bounds_.min[a] = std::min(bounds_.min[a], k.min[a]);
            bounds_.max[a] = std::max(bounds_.max[a], k.max[a]);
        }
    }
    try {
        hierarchy_.build(boxes_, first_, triangles_);
        return true;
    } catch (const std::bad_alloc&) {
        setObjects(this, nullptr, 0);
        return build(elementCount(), elementExtent, elementClip);
    }
}

void ObjectRayStructure::elementExtent(void* context, int item, KdBox& out) {
    out = kdBoxOf(static_cast<ObjectRayStructure*>(context)->elementBox(item));
}
bool ObjectRayStructure::elementClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipKdBoxes(kdBoxOf(static_cast<ObjectRayStructure*>(context)->elementBox(item)), child,
                       out);
}
