#pragma once

class Object;
class Scene;

// Makes the primitive objects the preview scenes are built from; the extruded-object library
// builds them (ObjectP) and the start-up unit registers it.
class PrimitiveFactory {
  public:
    virtual ~PrimitiveFactory() = default;

    // Each answers the new object in the scene under the (free) name, or none.
    // A null object; a text block's group null when textBlockNull is set.
    virtual Object* createNullObject(Scene* scene, const char* name, bool textBlockNull) = 0;
    virtual Object* createPlane(Scene* scene, const char* name, double width, double height,
                                int meshType) = 0;
    virtual Object* createSphere(Scene* scene, const char* name, double radius) = 0;

  protected:
    PrimitiveFactory() = default;
    PrimitiveFactory(const PrimitiveFactory&) = default;
    PrimitiveFactory& operator=(const PrimitiveFactory&) = default;
};

// The registered factory, or none (the preview scenes then lack their primitives). Main thread.
PrimitiveFactory* primitiveFactory();
void setPrimitiveFactory(PrimitiveFactory* factory);
