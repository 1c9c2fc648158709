#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "materials/material_ray.h"
#include "scene/light_services.h"

class KdTree;
class Object;
class ObjectRayStructure;
class Scene;

// The two levels of ray structures and the one ray query of the software renderer.
//
// Object level: an ObjectRayStructure over the elements of the object's Render mesh, built by
// Object::buildRayStructure (which first brings the world copy and the element boxes up to date)
// through the builder registered here. Scene level: a kd-tree over the objects of a frame, built
// by SceneX::buildRayTree(items, statistics) with items pointing at a DynArray<int> of positions
// in the scene's object list; objects without a structure of their own are left out. The
// start-up unit registers the builder (KdRayTreeBuilder), which also frees both.

// The rays of materials and lights through the scene's tree (castSceneRay below); the start-up
// unit registers it as both casters.
class SceneRayCaster : public MaterialRayCaster, public ShadowRayCaster {
  public:
    bool castRay(Ray& ray, Scene* scene, double maxDistance) const override;
    bool castShadowRay(ShadowRay& ray, Scene* scene, double maxDistance) const override;
    void shadeShadowHit(const ShadowRay& ray, float rgba[4]) const override;
};

// The scene tree over the listed object positions; none when no listed object has a tree.
KdTree* buildSceneKdTree(Scene* scene, const DynArray<int>& objectIndices);
// The ray structure of the object's Render mesh (its element boxes must be current); none when
// the mesh has no elements or memory runs out.
ObjectRayStructure* buildObjectRayStructure(Object* object);

// The nearest surface the ray meets within maxDistance (0 or less: unlimited). The caller clears
// hitObject; on a hit it is set with t, hitObjectIndex, hitElement, frontFacing and, unless the
// ray is surfaceless, the surface fields. A ray deeper than MaxBounces, or a scene without a ray
// tree, is not cast and the ray is left as it is. Re-entrant; the trees are only read.
bool castSceneRay(Ray& ray, Scene* scene, double maxDistance);
