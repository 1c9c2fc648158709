#pragma once

class KdTree;
class Object;
class ObjectRayStructure;
class Scene;
class Settings;

// Builds and frees the ray tracer's kd-tree over a scene's objects and its structure over one
// object's elements; the ray tracer builds them and the start-up unit registers it.
class RayTreeBuilder {
  public:
    virtual ~RayTreeBuilder() = default;

    // The tree over the scene's objects the renderer lists (items: its object index list), or
    // none.
    virtual KdTree* buildSceneTree(Scene* scene, const void* items, void* statistics) = 0;
    // The structure over the object's element boxes, or none.
    virtual ObjectRayStructure* buildObjectStructure(Object* object, const Settings* settings) = 0;
    virtual void deleteTree(KdTree* tree) = 0;
    virtual void deleteObjectStructure(ObjectRayStructure* structure) = 0;

  protected:
    RayTreeBuilder() = default;
    RayTreeBuilder(const RayTreeBuilder&) = default;
    RayTreeBuilder& operator=(const RayTreeBuilder&) = default;
};

// The registered builder, or none (objects and scenes then have no trees). Main thread.
RayTreeBuilder* rayTreeBuilder();
void setRayTreeBuilder(RayTreeBuilder* builder);
// Free the tree or structure through the registered builder; nothing for none.
void freeRayTree(KdTree* tree);
void freeObjectRayStructure(ObjectRayStructure* structure);
