/*
 * Keeps the registered ray tree builder and frees trees and structures through it, since both
 * types are only declared here.
 */
#include "scene/ray_tree_builder.h"

namespace ray_tree_builder_detail {

RayTreeBuilder*& registered() {
    static RayTreeBuilder* builder = nullptr;
    return builder;
}

}  // namespace ray_tree_builder_detail

RayTreeBuilder* rayTreeBuilder() {
    return ray_tree_builder_detail::registered();
}

void setRayTreeBuilder(RayTreeBuilder* builder) {
    ray_tree_builder_detail::registered() = builder;
}

void freeRayTree(KdTree* tree) {
    RayTreeBuilder* builder = rayTreeBuilder();
    // Without a builder the tree is left as it is, so the builder must stay registered until the
    // last tree is freed.
    if (tree != nullptr && builder != nullptr) builder->deleteTree(tree);
}

void freeObjectRayStructure(ObjectRayStructure* structure) {
    RayTreeBuilder* builder = rayTreeBuilder();
    if (structure != nullptr && builder != nullptr) builder->deleteObjectStructure(structure);
}
