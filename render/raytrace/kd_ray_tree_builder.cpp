/*
 * Adapts the renderer's tree-builder interface to the kd-tree build functions: the scene call
 * forwards an untyped item list, the object call forwards the object alone, and the two delete
 * calls end a structure's life with plain delete.
 */
#include "render/raytrace/kd_ray_tree_builder.h"

#include "core/dyn_array.h"
#include "render/raytrace/kd_tree.h"
#include "render/raytrace/object_ray_structure.h"
#include "render/raytrace/ray_caster.h"

KdTree* KdRayTreeBuilder::buildSceneTree(Scene* scene, const void* items, void* /*statistics*/) {
    if (items == nullptr) return nullptr;
    // The cast is unchecked, so items must point to a DynArray<int>.
    return buildSceneKdTree(scene, *static_cast<const DynArray<int>*>(items));
}

ObjectRayStructure* KdRayTreeBuilder::buildObjectStructure(Object* object,
                                                           const Settings* /*settings*/) {
    return buildObjectRayStructure(object);
}

void KdRayTreeBuilder::deleteTree(KdTree* tree) {
    delete tree;
}

void KdRayTreeBuilder::deleteObjectStructure(ObjectRayStructure* structure) {
    delete structure;
}
