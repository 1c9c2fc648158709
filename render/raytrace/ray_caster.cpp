#include "render/raytrace/ray_caster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

#include "core/box3.h"
#include "geometry/fan_triangles.h"
#include "geometry/packed_obj_db.h"
#include "geometry/ray_triangle.h"
#include "materials/material_settings.h"
#include "materials/material_shading.h"
#include "objects/object_ports.h"
#include "objects/ray_record.h"
#include "render/raytrace/element_hierarchy.h"
#include "render/raytrace/kd_tree.h"
#include "scene/dag_node.h"
#include "scene/light_services.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace {

KdBox toKdBox(const Box3& b) {
    KdBox k;
    k.min[0] = b.xMin;
    k.min[1] = b.yMin;
    k.min[2] = b.zMin;
    k.max[0] = b.xMax;
    k.max[1] = b.yMax;
    k.max[2] = b.zMax;
    return k;
}

bool clipBoxes(const KdBox& own, const KdBox& child, KdBox& out) {
    for (int a = 0; a < 3; ++a) {
        out.min[a] = own.min[a] > child.min[a] ? own.min[a] : child.min[a];
        out.max[a] = own.max[a] < child.max[a] ? own.max[a] : child.max[a];
        if (out.min[a] > out.max[a]) return false;
    }
    return true;
}

// The element tree of one object, with the element test's triangles laid out for the cast: per
// triangle its first corner and two edges in single precision, exactly as the object's element
// test computes them from the world copy, so both find the same hits at the same distances.
class ObjectKdTree : public KdTree {
  public:
    using Triangle = ElementHierarchy::Triangle;

    explicit ObjectKdTree(Object* object) : object_(object) {}
    ObjectKdTree(const ObjectKdTree&) = delete;
    ObjectKdTree& operator=(const ObjectKdTree&) = delete;

    // The triangles of every element from the world copy of the mesh; false when there is none.
    bool prepare() {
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

    // The walk of the cast, built once: a four-wide box hierarchy over the element boxes, which
    // reaches the nearest element in fewer and smaller steps than a kd-tree's cells. Only when
    // memory does not allow it is the kd-tree built instead (the element test and the way hits
    // are kept are the same, so the nearest element found is too). False when neither could be.
    bool buildWalk() {
        for (int a = 0; a < 3; ++a) {
            bounds_.min[a] = DBL_MAX;
            bounds_.max[a] = -DBL_MAX;
        }
        for (const Box3& b : boxes_) {
            const KdBox k = toKdBox(b);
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
    const ElementHierarchy& hierarchy() const { return hierarchy_; }
    bool hasHierarchy() const { return !hierarchy_.empty(); }
    // A walk of either kind is there.
    bool hasWalk() const { return hasHierarchy() || !empty(); }
    // The box of every element.
    const KdBox& bounds() const { return bounds_; }

    Object* object() const { return object_; }
    int elementCount() const { return static_cast<int>(boxes_.size()); }
    const Box3& elementBox(int e) const { return boxes_[static_cast<size_t>(e)]; }
    Box3 worldBox() const {
        const KdBox& b = bounds_;
        return {b.min[0], b.max[0], b.min[1], b.max[1], b.min[2], b.max[2]};
    }

    // The element test: the first fan triangle the ray meets decides for the element; accepted
    // from 0.001 on, within distance unless that is 1e6 or more. On acceptance distance becomes
    // the hit's.
    bool hitElement(int e, const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                    const float d[3], double& distance) const {
        int32_t i = e;
        int32_t end = e + 1;
        if (!single_) {
            i = first_[static_cast<size_t>(e)];
            end = first_[static_cast<size_t>(e) + 1];
        }
        return hitTriangles(boxes_[static_cast<size_t>(e)], triangles_.data() + i,
                            triangles_.data() + end, origin, segmentEnd, o, d, distance);
    }

    // The element test over the element's box and fan triangles [i, end).
    bool hitTriangles(const Box3& box, const Triangle* i, const Triangle* end,
                      const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                      const float d[3], double& distance) const {
        for (; i < end; ++i) {
            const Triangle& tri = *i;
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (!rayMeetsTriangle(o, d, tri.a, tri.e1, tri.e2, t, u, v)) continue;
            if (distance < 1000000.0 && static_cast<double>(t) > distance) return false;
            // The element box test comes first in the object's own test; both are plain
            // predicates, so asking it only of accepted hits gives the same answers.
            if (!segmentHitsBox(box, origin, segmentEnd)) return false;
            distance = t;
            return true;
        }
        return false;
    }

  private:
    static void elementExtent(void* context, int item, KdBox& out) {
        out = toKdBox(static_cast<ObjectKdTree*>(context)->elementBox(item));
    }
    static bool elementClip(void* context, int item, const KdBox& child, KdBox& out) {
        return clipBoxes(toKdBox(static_cast<ObjectKdTree*>(context)->elementBox(item)), child,
                         out);
    }

    ElementHierarchy hierarchy_;
    KdBox bounds_;
    Object* object_;
    ElementHierarchy::List<Box3> boxes_;
    ElementHierarchy::List<int32_t> first_;  // per element its first triangle, then the end
    ElementHierarchy::List<Triangle> triangles_;
    bool single_ = false;  // one triangle per element, at the element's index
};

// The scene tree's context: the world box of each listed object, by tree item.
struct SceneTreeItems {
    std::vector<KdBox> boxes;
};

class SceneKdTree : public KdTree {
  public:
    SceneTreeItems items;
};

void objectExtent(void* context, int item, KdBox& out) {
    out = static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)];
}

bool objectClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipBoxes(static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)], child,
                     out);
}

// Whether the exclusion list keeps the ray off the object: only objects that are not fully
// opaque, listed themselves or, for fragments, through their parent.
bool excluded(const Ray& ray, Object* object) {
    if (ray.exclusion.count() == 0 || !(object->opacity() < 1.0)) return false;
    const DAGNode* parent = nullptr;
    bool parentKnown = false;
    for (Object* entry : ray.exclusion) {
        if (entry == object) return true;
        if (object->hasFlag(ObjectFlags::isFragment)) {
            if (!parentKnown) {
                parent = object->parent();
                parentKnown = true;
            }
            if (parent != nullptr && entry == parent) return true;
        }
    }
    return false;
}

// The per-cast values the element test reads.
struct CastInput {
    Vector3 origin;
    Vector3 direction;
    Vector3 segmentEnd;  // origin + 1e5 direction: the element boxes' segment
    float o[3];
    float d[3];
};

// The nearest element of the object along the ray: the object's box first, then its tree.
bool castRayAtObject(Scene* scene, Ray& ray, const CastInput& in, int index, double& nearest) {
    Object* object = scene->object(index);
    if (object == nullptr) return false;
    const auto* tree = static_cast<const ObjectKdTree*>(object->rayTree());
    if (tree == nullptr || !tree->hasWalk()) return false;
    if (excluded(ray, object)) return false;
    int element = -1;
    double t = 0.0;
    if (tree->hasHierarchy()) {
        element = tree->hierarchy().nearest(in.origin, in.direction, in.segmentEnd, in.o, in.d, t);
    } else {
        tree->traverse(in.origin, in.direction, 0.0, false, [&](int32_t e, double& distance) {
            if (!tree->hitElement(e, in.origin, in.segmentEnd, in.o, in.d, distance)) return false;
            element = e;
            t = distance;
            return true;
        });
    }
    if (element < 0 || t > nearest) return false;
    // Whether the segment meets the object's box is a plain predicate, so it may as well be
    // asked after the walk, of the element found: a point well inside the box answers it.
    if (!segmentReachesBox(tree->worldBox(), in.origin, in.direction,
                           in.origin + in.direction * 1e6, 1e6, t)) {
        return false;
    }

    RayRecord record;
    record.origin = in.origin;
    record.direction = in.direction;
    record.occlusionOnly = ray.surfaceless;
    if (ray.surfaceless == 0) {
        // The object's own element test fills the surface of the one element kept.
        if (!rayHitsElement(object, element, record, nullptr)) return false;
        ray.point = record.hitPoint;
        ray.normal = record.normal;
        ray.texCoord = record.texCoord;
        ray.surfaceU = record.uGradient;
        ray.surfaceV = record.vGradient;
        ray.vertexAmbient = record.vertexValue;
        ray.frontFacing = record.frontFacing ? 1 : 0;
        t = record.t;
    }
    ray.t = t;
    ray.hitElement = element;
    ray.hitObject = object;
    ray.hitObjectIndex = index;
    nearest = t;
    return true;
}

// The light's shadow feelers through the same cast.
bool castShadowRay(ShadowRay& shadow, Scene* scene, double maxDistance) {
    Ray ray;
    ray.depth = shadow.depth;
    ray.active = shadow.options[0];
    ray.surfaceless = shadow.options[1];
    ray.extra = shadow.options[2];
    ray.origin = shadow.origin;
    ray.direction = shadow.direction;
    if (!castSceneRay(ray, scene, maxDistance) || ray.hitObject == nullptr) return false;
    shadow.hitDistance = ray.t;
    shadow.hitObject = ray.hitObject;
    shadow.hitElement = ray.hitElement;
    shadow.hitPoint = ray.point;
    shadow.hitNormal = ray.normal;
    shadow.hitTexCoord = ray.texCoord;
    return true;
}

// The colour of a shadow feeler's hit: the hit element cast again with its surface.
void shadeShadowHit(const ShadowRay& shadow, float rgba[4]) {
    if (shadow.hitObject == nullptr) return;
    Ray ray;
    ray.depth = shadow.depth;
    ray.active = shadow.options[0];
    ray.surfaceless = 0;
    ray.extra = shadow.options[2];
    ray.origin = shadow.origin;
    ray.direction = shadow.direction;
    RayRecord record;
    record.origin = shadow.origin;
    record.direction = shadow.direction;
    if (!rayHitsElement(shadow.hitObject, shadow.hitElement, record, nullptr)) return;
    ray.t = record.t;
    ray.hitObject = shadow.hitObject;
    ray.hitElement = shadow.hitElement;
    ray.point = record.hitPoint;
    ray.normal = record.normal;
    ray.texCoord = record.texCoord;
    ray.surfaceU = record.uGradient;
    ray.surfaceV = record.vGradient;
    ray.vertexAmbient = record.vertexValue;
    ray.frontFacing = record.frontFacing ? 1 : 0;
    shadeSurfacePoint(ray, rgba);
}

}  // namespace

bool SceneRayCaster::castRay(Ray& ray, Scene* scene, double maxDistance) const {
    return castSceneRay(ray, scene, maxDistance);
}

bool SceneRayCaster::castShadowRay(ShadowRay& ray, Scene* scene, double maxDistance) const {
    return ::castShadowRay(ray, scene, maxDistance);
}

void SceneRayCaster::shadeShadowHit(const ShadowRay& ray, float rgba[4]) const {
    ::shadeShadowHit(ray, rgba);
}

KdTree* buildObjectKdTree(Object* object) {
    if (object == nullptr) return nullptr;
    auto tree = std::make_unique<ObjectKdTree>(object);
    if (!tree->prepare() || tree->elementCount() == 0) return nullptr;
    if (!tree->buildWalk()) return nullptr;
    return tree.release();
}

KdTree* buildSceneKdTree(Scene* scene, const DynArray<int>& objectIndices) {
    if (scene == nullptr) return nullptr;
    auto tree = std::make_unique<SceneKdTree>();
    std::vector<int32_t> kept;
    const int count = scene->objectCount();
    for (int index : objectIndices) {
        if (index < 0 || index >= count) continue;
        Object* object = scene->object(index);
        const auto* objectTree =
            object != nullptr ? static_cast<const ObjectKdTree*>(object->rayTree()) : nullptr;
        if (objectTree == nullptr || !objectTree->hasWalk()) continue;
        kept.push_back(index);
        tree->items.boxes.push_back(objectTree->bounds());
    }
    if (kept.empty()) return nullptr;
    tree->setObjects(&tree->items, kept.data(), static_cast<int>(kept.size()));
    if (!tree->build(static_cast<int>(kept.size()), objectExtent, objectClip)) return nullptr;
    return tree.release();
}

bool castSceneRay(Ray& ray, Scene* scene, double maxDistance) {
    if (ray.depth > MaxBounces || scene == nullptr) return false;
    // The scene is nearly always exactly a SceneX, which a type comparison tells more cheaply
    // than a cast that walks the class tree.
    auto* sceneX = typeid(*scene) == typeid(SceneX) ? static_cast<SceneX*>(scene)
                                                    : dynamic_cast<SceneX*>(scene);
    const KdTree* tree = sceneX != nullptr ? sceneX->rayTree() : nullptr;
    if (tree == nullptr || tree->empty()) return false;
    CastInput in;
    in.origin = ray.origin;
    in.direction = ray.direction;
    in.segmentEnd = ray.origin + ray.direction * 100000.0;
    in.o[0] = static_cast<float>(ray.origin.x);
    in.o[1] = static_cast<float>(ray.origin.y);
    in.o[2] = static_cast<float>(ray.origin.z);
    in.d[0] = static_cast<float>(ray.direction.x);
    in.d[1] = static_cast<float>(ray.direction.y);
    in.d[2] = static_cast<float>(ray.direction.z);
    const bool limited = maxDistance > 0.0;
    tree->traverse(ray.origin, ray.direction, maxDistance, limited,
                   [&](int32_t index, double& distance) {
                       return castRayAtObject(scene, ray, in, index, distance);
                   });
    return ray.hitObject != nullptr;
}
