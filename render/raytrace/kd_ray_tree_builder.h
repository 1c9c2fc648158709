#pragma once

#include "scene/ray_tree_builder.h"

// The ray tracer's kd-tree over a frame's objects and its structure over each object's elements.
class KdRayTreeBuilder final : public RayTreeBuilder {
  public:
    // items: the DynArray<int> of object positions the renderer lists; none gives no tree.
    KdTree* buildSceneTree(Scene* scene, const void* items, void* statistics) override;
    ObjectRayStructure* buildObjectStructure(Object* object, const Settings* settings) override;
    void deleteTree(KdTree* tree) override;
    void deleteObjectStructure(ObjectRayStructure* structure) override;
};
