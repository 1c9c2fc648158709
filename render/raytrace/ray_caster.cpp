#include "render/raytrace/ray_caster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/box3.h"
#include "geometry/packed_obj_db.h"
#include "geometry/ray_triangle.h"
#include "materials/material_settings.h"
#include "materials/material_shading.h"
#include "objects/object_ports.h"
#include "objects/ray_record.h"
#include "render/raytrace/element_hierarchy.h"
#include "render/raytrace/element_hierarchy_wide.h"
#include "render/raytrace/kd_tree.h"
#include "render/raytrace/object_ray_structure.h"
#include "scene/dag_node.h"
#include "scene/light_services.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace {

// The scene tree's context: the world box of each listed object, by tree item.
struct SceneTreeItems {
    std::vector<KdBox> boxes;
};

class SceneKdTree : public KdTree {
  public:
    SceneTreeItems items;
    // The object at each kept position of the scene's object list as the build found it, by
    // position (none where nothing was kept): asked of the scene, every cast made two virtual
    // calls for it.
    std::vector<Object*> objects;
};

// The tree of a scene's rays: a SceneX's tree is always built by buildSceneKdTree.
inline const SceneKdTree& sceneTreeOf(const KdTree& tree) {
    return static_cast<const SceneKdTree&>(tree);
}

void objectExtent(void* context, int item, KdBox& out) {
    out = static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)];
}

bool objectClip(void* context, int item, const KdBox& child, KdBox& out) {
    return clipKdBoxes(static_cast<SceneTreeItems*>(context)->boxes[static_cast<size_t>(item)],
                       child, out);
}

// Whether the exclusion list keeps the ray off an object that is not fully opaque: listed
// itself or, for fragments, through its parent.
__attribute__((noinline)) bool listedForExclusion(const Ray& ray, Object* object) {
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

// Whether the exclusion list keeps the ray off the object: only objects that are not fully
// opaque. Inline in every cast, whose list is nearly always empty; the search is apart.
inline bool excluded(const Ray& ray, Object* object) {
    return ray.exclusion.count() != 0 && object->opacity() < 1.0 && listedForExclusion(ray, object);
}

// The per-cast values the element test reads; the origin and direction are the ray's own, which
// a cast never changes (a copy of them took stores and loads of its own in every cast).
struct CastInput {
    CastInput(const Vector3& rayOrigin, const Vector3& rayDirection)
        : origin(rayOrigin), direction(rayDirection) {}
    const Vector3& origin;
    const Vector3& direction;
    double inverse[3];  // the direction's (rayInverse), for both trees
    // The single-precision origin and direction (a cast at a scene of one object makes no
    // input: the object's walk makes its own).
    // Lanes [3] unused: apart, the origin and the direction are converted apart, where six
    // floats side by side were read as pairs across the two vectors, which stalls on a ray
    // whose two vectors were just stored one after the other.
    float o[4];
    float d[4];
    void convert() {
        o[0] = static_cast<float>(origin.x);
        o[1] = static_cast<float>(origin.y);
        o[2] = static_cast<float>(origin.z);
        d[0] = static_cast<float>(direction.x);
        d[1] = static_cast<float>(direction.y);
        d[2] = static_cast<float>(direction.z);
    }
};

// The nearest element along the ray through the object's kd-tree, the walk of an object whose
// memory did not allow a hierarchy: kept out of the cast's own code, which then keeps a smaller
// frame and fewer saved registers.
__attribute__((noinline)) int nearestInKdTree(const ObjectRayStructure& tree, const Ray& ray,
                                              const CastInput* given, double& t) {
    CastInput own(ray.origin, ray.direction);
    if (given == nullptr) {
        // A cast straight at the object made no input.
        rayInverse(ray.direction, own.inverse);
        own.convert();
        given = &own;
    }
    const CastInput& in = *given;
    const double* inverse = in.inverse;
    // The element boxes' segment.
    const Vector3 segmentEnd = in.origin + in.direction * ElementHierarchy::kSegmentReach;
    int element = -1;
    tree.traverse(in.origin, in.direction, inverse, 0.0, false, [&](int32_t e, double& distance) {
        if (!tree.hitElement(e, in.origin, segmentEnd, in.o, in.d, distance)) return false;
        element = e;
        t = distance;
        return true;
    });
    return element;
}

// The surface an element test found, as the ray carries it.
inline void takeSurface(Ray& ray, const RayRecord& record) {
    ray.point = record.hitPoint;
    ray.normal = record.normal;
    ray.texCoord = record.texCoord;
    ray.surfaceU = record.uGradient;
    ray.surfaceV = record.vGradient;
    ray.vertexAmbient = record.vertexValue;
    ray.frontFacing = record.frontFacing ? 1 : 0;
}

// The surface of the element kept, by the object's own element test, into the ray, with that
// test's distance; -1 when it does not meet the element. (Apart from the cast for the same
// reason: rays without their surface never come here. The distance is its answer: taken back
// through a reference, the cast's copy of it was stored on the stack in every hit.)
__attribute__((noinline)) double fillSurface(Ray& ray, Object* object,
                                             const ObjectRayStructure& tree, int element) {
    RayRecord record;
    record.origin = ray.origin;
    record.direction = ray.direction;
    if (!rayHitsElement(object, tree.surfaceSource(), element, record, nullptr)) return -1.0;
    takeSurface(ray, record);
    return record.t;
}

// The structure of the object at the position when the ray may meet it, with the object; none
// when it has no walk or the ray's exclusion list keeps it off.
__attribute__((always_inline)) inline const ObjectRayStructure* castableAt(
    SceneX& scene, const SceneKdTree& sceneTree, const Ray& ray, int index, Object*& object) {
    // The object at the position, as the tree's build found it there (never none). The scene
    // does not change while a frame's casts run, so its list still holds it, which one
    // comparison confirms; should it not, the scene is asked as it stands (a list now shorter
    // has nothing there).
    object = sceneTree.objects[static_cast<size_t>(index)];
    if (!scene.objectListHolds(index, object)) [[unlikely]] {
        object = index < scene.objectCount() ? scene.object(index) : nullptr;
        if (object == nullptr) return nullptr;
    }
    const auto* tree = object->rayStructure();
    if (tree == nullptr || !tree->hasWalk()) return nullptr;
    if (excluded(ray, object)) return nullptr;
    return tree;
}

// The element the object's walk found (none: -1) into the ray when it lies no farther than
// nearest, which then becomes its distance.
__attribute__((always_inline)) inline bool keepHit(Ray& ray, Object* object,
                                                   const ObjectRayStructure& tree, int index,
                                                   int element, const ElementHierarchy::Hit& hit,
                                                   double& nearest) {
    double t = hit.t;
    if (element < 0 || t > nearest) return false;
    // Whether the segment meets the object's box is a plain predicate, so it may as well be
    // asked after the walk, of the element found: a point well inside the box answers it, and
    // the walk tells when its own test of the element's box found the point that far inside.
    if (!hit.withinBoxes && !segmentReachesBox(tree.worldBox(), ray.origin, ray.direction, 1e6, t))
        return false;

    // The object's own element test fills the surface of the one element kept.
    if (ray.surfaceless == 0) {
        t = fillSurface(ray, object, tree, element);
        if (t < 0.0) return false;
    }
    ray.t = t;
    ray.hitElement = element;
    ray.hitObject = object;
    ray.hitObjectIndex = index;
    nearest = t;
    return true;
}

// The nearest element of the object along the ray: the object's box first, then its tree.
// Inline in both of its callers: a scene of one object casts straight at it, where the inverse
// is never known and nothing lies nearer, and those choices then fold away. (Whether the inverse
// is known is told at compile time: read from the cast's input, which the calls before reach, it
// was stored and tested in every cast.) The input is the cast's through the scene tree, none for
// a cast straight at the object, which then keeps no input in memory for the walks to read.
template <bool kInverseKnown>
__attribute__((always_inline)) inline bool castRayAtObject(SceneX& scene,
                                                           const SceneKdTree& sceneTree, Ray& ray,
                                                           const CastInput* in, int index,
                                                           double& nearest) {
    Object* object = nullptr;
    const ObjectRayStructure* tree = castableAt(scene, sceneTree, ray, index, object);
    if (tree == nullptr) return false;
    int element = -1;
    ElementHierarchy::Hit hit;
    if (tree->hasHierarchy()) [[likely]] {
        // Without the inverse the hierarchy's entry point makes its own, on the vector unit,
        // and the single-precision copies with it.
        const ElementHierarchy& hierarchy = tree->hierarchy();
        if constexpr (kInverseKnown)
            element = hierarchy.nearest(ray.origin, ray.direction, in->inverse, in->o, in->d, hit);
        else
            element = hierarchy.nearest(ray.origin, ray.direction, hit);
    } else {
        element = nearestInKdTree(*tree, ray, in, hit.t);
    }
    return keepHit(ray, object, *tree, index, element, hit, nearest);
}

#if defined(FF_HIERARCHY_WIDE_WALK)
// castRayAtObject for a scene of one object once the AVX2 walk is chosen, compiled for it with
// the walk inline: the cast and the walk then keep one frame, where each saved its registers in
// a frame of its own, and the cast's caller reaches it by a jump.
__attribute__((target("avx2,fma,popcnt"), noinline)) bool castAtSoleObjectWide(
    Ray& ray, SceneX& scene, const SceneKdTree& sceneTree, int32_t index) {
    Object* object = nullptr;
    if (const ObjectRayStructure* tree = castableAt(scene, sceneTree, ray, index, object)) {
        int element = -1;
        ElementHierarchy::Hit hit;
        if (tree->hasHierarchy()) [[likely]] {
            element = tree->hierarchy().nearestOnWideWalk(ray.origin, ray.direction, hit);
        } else {
            // (Apart from the hit, whose address the walk above then never takes.)
            double t = hit.t;
            element = nearestInKdTree(*tree, ray, nullptr, t);
            hit.t = t;
        }
        double nearest = DBL_MAX;
        keepHit(ray, object, *tree, index, element, hit, nearest);
    }
    return ray.hitObject != nullptr;
}
#endif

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
    // A feeler's hit came from a cast, so its object has a structure with the frame's source.
    const ObjectRayStructure* structure = shadow.hitObject->rayStructure();
    const ElementSurfaceSource source = structure != nullptr
                                            ? structure->surfaceSource()
                                            : elementSurfaceSourceOf(shadow.hitObject);
    if (!rayHitsElement(shadow.hitObject, source, shadow.hitElement, record, nullptr)) return;
    ray.t = record.t;
    ray.hitObject = shadow.hitObject;
    ray.hitElement = shadow.hitElement;
    takeSurface(ray, record);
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

ObjectRayStructure* buildObjectRayStructure(Object* object) {
    if (object == nullptr) return nullptr;
    auto structure = std::make_unique<ObjectRayStructure>(object);
    if (!structure->prepare() || structure->elementCount() == 0) return nullptr;
    if (!structure->buildWalk()) return nullptr;
    return structure.release();
}

KdTree* buildSceneKdTree(Scene* scene, const DynArray<int>& objectIndices) {
    if (scene == nullptr) return nullptr;
    auto tree = std::make_unique<SceneKdTree>();
    std::vector<int32_t> kept;
    const int count = scene->objectCount();
    for (int index : objectIndices) {
        if (index < 0 || index >= count) continue;
        Object* object = scene->object(index);
        auto* objectTree = object != nullptr ? object->rayStructure() : nullptr;
        if (objectTree == nullptr || !objectTree->hasWalk()) continue;
        // The scene's tree is built for each frame, before its threads start: the frame's hits
        // read what the object's ports hold now.
        objectTree->takeSurfaceSource();
        kept.push_back(index);
        tree->items.boxes.push_back(objectTree->bounds());
        if (static_cast<size_t>(index) >= tree->objects.size())
            tree->objects.resize(static_cast<size_t>(index) + 1, nullptr);
        tree->objects[static_cast<size_t>(index)] = object;
    }
    if (kept.empty()) return nullptr;
    tree->setObjects(&tree->items, kept.data(), static_cast<int>(kept.size()));
    if (!tree->build(static_cast<int>(kept.size()), objectExtent, objectClip)) return nullptr;
    return tree.release();
}

namespace {

// castSceneRay at a scene of one object without a limit, a title's scene: the object's walk
// starts with a test of its own box, which holds the scene tree's, so the tree's test of that box
// is skipped. Its hits are those of the element test either way, which no scene box decides.
// The object's walk makes the inverse direction it needs. (Apart from castSceneRay, as the casts
// through the tree are, so that castSceneRay reaches each by a jump and keeps no frame.)
__attribute__((noinline)) bool castAtSoleObject(Ray& ray, SceneX& scene, const SceneKdTree& tree,
                                                int32_t index) {
    double nearest = DBL_MAX;
    castRayAtObject<false>(scene, tree, ray, nullptr, index, nearest);
    return ray.hitObject != nullptr;
}

// castSceneRay through the scene's tree, which is not empty.
__attribute__((noinline)) bool castThroughSceneTree(Ray& ray, SceneX& scene,
                                                    const SceneKdTree& tree, double maxDistance) {
    const bool limited = maxDistance > 0.0;
    CastInput in(ray.origin, ray.direction);
    rayInverse(ray.direction, in.inverse);
    in.convert();
    tree.traverse(ray.origin, ray.direction, in.inverse, maxDistance, limited,
                  [&](int32_t index, double& distance) {
                      return castRayAtObject<true>(scene, tree, ray, &in, index, distance);
                  });
    return ray.hitObject != nullptr;
}

// castSceneRay at the scene's tree.
__attribute__((always_inline)) inline bool castAtSceneTree(Ray& ray, SceneX& scene,
                                                           const SceneKdTree& tree,
                                                           double maxDistance) {
    // A tree of one item is never empty.
    const int32_t sole = tree.soleContextIndex();
    if (sole >= 0 && !(maxDistance > 0.0)) {
#if defined(FF_HIERARCHY_WIDE_WALK)
        if (ElementHierarchy::wideWalkChosen()) return castAtSoleObjectWide(ray, scene, tree, sole);
#endif
        return castAtSoleObject(ray, scene, tree, sole);
    }
    if (tree.empty()) return false;
    return castThroughSceneTree(ray, scene, tree, maxDistance);
}

// castSceneRay at no scene or at one whose type castSceneRay did not find exactly SceneX's (the
// same type through another type record, or a class derived from it).
__attribute__((noinline)) bool castAtSceneOfOtherType(Ray& ray, Scene* scene, double maxDistance) {
    if (scene == nullptr) return false;
    // The type comparison tells the same type more cheaply than a cast that walks the class tree.
    auto* sceneX = typeid(*scene) == typeid(SceneX) ? static_cast<SceneX*>(scene)
                                                    : dynamic_cast<SceneX*>(scene);
    const KdTree* kept = sceneX != nullptr ? sceneX->rayTree() : nullptr;
    if (kept == nullptr) return false;
    return castAtSceneTree(ray, *sceneX, sceneTreeOf(*kept), maxDistance);
}

}  // namespace

bool castSceneRay(Ray& ray, Scene* scene, double maxDistance) {
    if (ray.depth > MaxBounces) return false;
    // The scene is nearly always exactly a SceneX, its type record the one compared with.
    if (scene == nullptr || &typeid(*scene) != &typeid(SceneX)) [[unlikely]]
        return castAtSceneOfOtherType(ray, scene, maxDistance);
    auto& sceneX = static_cast<SceneX&>(*scene);
    const KdTree* kept = sceneX.rayTree();
    if (kept == nullptr) return false;
    return castAtSceneTree(ray, sceneX, sceneTreeOf(*kept), maxDistance);
}
